// Moving a dialog record's fields to and from its controls, for every dialog view of the program.
// Numbers are shown and read without regard to the process locale (the toolkit sets it from the
// user's environment): ints as "%d", floats with 6 and doubles with 15 significant digits ("%.6g",
// "%.15g"). Radio groups, check boxes and drop-down lists exchange an index (a radio group by the
// id of its first button, -1 when none is chosen; a check box 0 or 1).
//
// A saving pass changes the fields only when every numeric text parses: the first that does not
// gives the problem and the control to focus, and leaves every field as it was, so the dialog
// stays open and no handler runs on half-read values.
#pragma once

#include "platform/UserInteraction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The controls of one dialog, by control id, as the view holds them.
class IDialogControls
{
public:
    virtual ~IDialogControls() = default;
    virtual std::string GetText(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual int GetIndex(int id) const = 0;
    virtual void SetIndex(int id, int index) = 0;
};

std::string FormatDialogInt(int32_t value);
std::string FormatDialogFloat(float value);
std::string FormatDialogDouble(double value);
// The whole text, blanks around it allowed, must be one number; false leaves `value` unchanged.
// A float or double must be finite, an int within the int range.
bool ParseDialogInt(std::string_view text, int32_t& value);
bool ParseDialogFloat(std::string_view text, float& value);
bool ParseDialogDouble(std::string_view text, double& value);

inline constexpr const char* kEnterIntegerMessage = "Please enter an integer.";
inline constexpr const char* kEnterNumberMessage = "Please enter a number.";

class CDataExchange
{
public:
    CDataExchange(IDialogControls& controls, bool saving) : m_controls(controls), m_saving(saving) {}

    bool Saving() const { return m_saving; }
    void Int(int id, int32_t& value);
    void Float(int id, float& value);
    void Double(int id, double& value);
    void Text(int id, std::string& value);
    void Index(int id, int32_t& value);

    // Ends a saving pass: true, with every field written, when everything parsed; false, with
    // no field written, otherwise. A loading pass has nothing to commit and gives true.
    bool Commit();
    // After a refused pass: the control at fault (0 when none) and the message to show.
    int FailedControl() const { return m_failedControl; }
    const std::string& Problem() const { return m_problem; }

private:
    template <typename T>
    void Number(int id, T& value, std::string (*format)(T), bool (*parse)(std::string_view, T&),
                const char* message);

    IDialogControls& m_controls;
    bool m_saving;
    int m_failedControl = 0;
    std::string m_problem;
    std::vector<std::function<void()>> m_pending;
};

// The steps of a dialog view between its controls and its record, whatever the toolkit. The
// dialog opens (after the record's OnInitDialog, which the user interaction runs before the view)
// with Load. A command of the record's own moves the
// controls to the fields first and runs only when everything parsed; OK moves them and asks the
// record's Validate. After a refusal, Problem() is the message to show and FailedControl() the
// control to focus (0 when the record refused).
class CDialogExchange
{
public:
    using Exchange = std::function<void(CDataExchange&)>;

    CDialogExchange(CDialogRecord& record, IDialogControls& controls, Exchange exchange)
        : m_record(record), m_controls(controls), m_exchange(std::move(exchange))
    {
    }

    // Fields to controls, after `beforeLoad` (where the view refills its drop-down lists, whose
    // indexes are then set).
    void Load();
    // Controls to fields; false, with no field changed, when a text does not parse.
    bool Save();
    // Save, record.OnCommand(id), Load; false when the save was refused and nothing ran.
    bool Command(int id);
    // Save, then record.Validate; true when the dialog may close with OK.
    bool Ok();

    const std::string& Problem() const { return m_problem; }
    int FailedControl() const { return m_failedControl; }

    std::function<void()> beforeLoad;

private:
    CDialogRecord& m_record;
    IDialogControls& m_controls;
    Exchange m_exchange;
    std::string m_problem;
    int m_failedControl = 0;
};
