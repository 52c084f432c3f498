#pragma once

#include "platform/ColorRef.h"

#include <QString>

namespace Family {
class CHarmFamilies;
}

// What the family list needs of the spectrum window that shows it. The list keeps its own copy
// of the families and hands the whole set back after every change.
class IFamilyListOwner {
public:
    // Copies the window's families into the set; false without an amplitude provider.
    virtual bool CopyFamiliesTo(Family::CHarmFamilies& set) = 0;
    // The window takes a copy of the set and redraws its families; false for a null set or
    // without a provider.
    virtual bool SetFamilies(Family::CHarmFamilies* set) = 0;
    // Whether a family can be added at the cursor: result gets a Family::eFamilyErrorVal;
    // false when the window cannot tell.
    virtual bool CheckFamilyAtCursor(int& result) = 0;
    // Adds a family at the cursor with the name and colour, visible and the only highlighted
    // one, and copies the resulting families into the set; false when nothing was added.
    virtual bool AddFamilyAtCursor(const QString& name, COLORREF colour, Family::CHarmFamilies& set) = 0;
    // The automatic and the machine-family search; the window reloads the list after them.
    virtual void FindFamilies() = 0;
    virtual void FindMachineFamilies() = 0;
    // The mode of the window's cursor (0 off).
    virtual int GetCursorMode() = 0;

protected:
    ~IFamilyListOwner() = default;
};
