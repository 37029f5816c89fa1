/*
 * Converts numbers to and from dialog text and moves values between controls and fields. The same
 * exchange function serves both directions: a loading pass writes the controls at once, while a
 * saving pass queues assignments in m_pending, which Commit runs only if no number failed to
 * parse. CDialogExchange wraps such passes around the record's OnCommand and Validate.
 */
#include "app/dialogs/DataExchange.h"

#include "platform/Format.h"

#include <cmath>

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One conversion that must take the whole text, blanks around it apart.
template <typename T> bool ParseWhole(std::string_view text, T& value)
{
    size_t pos = 0;
    T parsed{};
    if (!ScanField(text, pos, parsed))
        return false;
    // The scan stops after the number, so "12 " passes while "12 m" fails at the m, with value
    // still untouched.
    for (; pos < text.size(); ++pos)
        if (!IsBlank(text[pos]))
            return false;
    value = parsed;
    return true;
}

} // namespace

std::string FormatDialogInt(int32_t value)
{
    return Sprintf("%d", value);
}

std::string FormatDialogFloat(float value)
{
    return Sprintf("%.6g", static_cast<double>(value));
}

std::string FormatDialogDouble(double value)
{
    return Sprintf("%.15g", value);
}

bool ParseDialogInt(std::string_view text, int32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseDialogFloat(std::string_view text, float& value)
{
    float parsed = 0.0f;
    if (!ParseWhole(text, parsed) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseDialogDouble(std::string_view text, double& value)
{
    double parsed = 0.0;
    if (!ParseWhole(text, parsed) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

template <typename T>
void CDataExchange::Number(int id, T& value, std::string (*format)(T), bool (*parse)(std::string_view, T&),
                           const char* message)
{
    if (!m_saving) {
        m_controls.SetText(id, format(value));
        return;
    }
    // Once a number has failed, later ones are skipped, so the control and message reported stay
    // those of the first failure in exchange order.
    if (m_failedControl != 0)
        return;
    T parsed = value;
    if (!parse(m_controls.GetText(id), parsed)) {
        m_failedControl = id;
        m_problem = message;
        return;
    }
    // The queued assignment refers to the caller's field, which must therefore outlive Commit; the
    // parsed number is copied because it is a local.
    m_pending.push_back([&value, parsed] { value = parsed; });
}

void CDataExchange::Int(int id, int32_t& value)
{
    Number<int32_t>(id, value, FormatDialogInt, ParseDialogInt, kEnterIntegerMessage);
}

void CDataExchange::Float(int id, float& value)
{
    Number<float>(id, value, FormatDialogFloat, ParseDialogFloat, kEnterNumberMessage);
}

void CDataExchange::Double(int id, double& value)
{
    Number<double>(id, value, FormatDialogDouble, ParseDialogDouble, kEnterNumberMessage);
}

void CDataExchange::Text(int id, std::string& value)
{
    if (!m_saving) {
        m_controls.SetText(id, value);
        return;
    }
    // The text is read here, in the capture, not when Commit runs. Text cannot fail to parse, so
    // it is only dropped after an earlier number failed.
    if (m_failedControl == 0)
        m_pending.push_back([&value, text = m_controls.GetText(id)] { value = text; });
}

void CDataExchange::Index(int id, int32_t& value)
{
    if (!m_saving) {
        m_controls.SetIndex(id, value);
        return;
    }
    if (m_failedControl == 0)
        m_pending.push_back([&value, index = m_controls.GetIndex(id)] { value = index; });
}

bool CDataExchange::Commit()
{
    if (m_failedControl != 0) {
        m_pending.clear();
        return false;
    }
    for (auto& assign : m_pending)
        assign();
    m_pending.clear();
    return true;
}

void CDialogExchange::Load()
{
    if (beforeLoad)
        beforeLoad();
    if (!m_exchange)
        return;
    CDataExchange dx(m_controls, false);
    m_exchange(dx);
}

bool CDialogExchange::Save()
{
    // Clears the last refusal first, so that when Validate refuses after a good save the failed
    // control is 0 and no control is blamed.
    m_problem.clear();
    m_failedControl = 0;
    if (!m_exchange)
        return true;
    CDataExchange dx(m_controls, true);
    m_exchange(dx);
    if (dx.Commit())
        return true;
    m_problem = dx.Problem();
    m_failedControl = dx.FailedControl();
    return false;
}

bool CDialogExchange::Command(int id)
{
    if (!Save())
        return false;
    m_record.OnCommand(id);
    // Shows what the handler changed in the fields; without it the next Save would overwrite those
    // changes with the old control contents.
    Load();
    return true;
}

bool CDialogExchange::Ok()
{
    if (!Save())
        return false;
    // The fields already hold the new values at this point, and a refusal by the record does not
    // roll them back.
    return m_record.Validate(m_problem);
}
