// The common shape of the program's dialog records: the fields (F) are the record's own members,
// which the opener presets and reads back after IDOK; while the dialog is open the controls hold
// `edits`, copied from the members when it opens. Only an accepted OK moves the edits back, so
// Cancel, or a refused OK followed by Cancel, leaves the members as preset.
// Control states (shown, enabled, read-only) and the entries of drop-down lists are asked of the
// record by control id, after it opens and after each of its own commands.
#pragma once

#include "platform/UserInteraction.h"

#include <string>
#include <vector>

template <typename F> class CFieldRecord : public CDialogRecord, public F
{
public:
    using Fields = F;

    CFieldRecord(int templateId, std::string caption) : CDialogRecord(templateId, std::move(caption)) {}

    void OnInitDialog() override { edits = Values(); }
    bool Validate(std::string& problem) override
    {
        if (!Check(problem))
            return false;
        Values() = edits;
        return true;
    }

    F& Values() { return *this; }
    const F& Values() const { return *this; }

    virtual bool IsVisible(int controlId) const
    {
        (void)controlId;
        return true;
    }
    virtual bool IsEnabled(int controlId) const
    {
        (void)controlId;
        return true;
    }
    virtual bool IsReadOnly(int controlId) const
    {
        (void)controlId;
        return false;
    }
    virtual std::vector<std::string> ComboEntries(int controlId) const
    {
        (void)controlId;
        return {};
    }

    F edits;

protected:
    // The rules on `edits` that an OK must meet; `problem` says what is wrong.
    virtual bool Check(std::string& problem) const
    {
        (void)problem;
        return true;
    }
};
