#pragma once

#include "dataviewer/layout/DVObject.h"

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

// The element of a layout entry by its "class" (exact text), read with its placement; not yet
// a window. Null for no parent, an entry that is no object, or a class without a row.
DVObject* CreateDvLayoutElement(const Json::Value& element, DVObject* parent);

using DvElementConstructor = std::function<DVObject*(DVObject* parent, const DvPlacement& placement)>;
// Adds a row to the class table (a class of its own, or one of a later widget family).
void RegisterDvElementClass(const std::string& className, DvElementConstructor construct);
