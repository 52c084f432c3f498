#pragma once

// The tree pane's share of the database window as built in. A stored share of this value was
// never chosen by the user: the window then fits the pane to its record list.
constexpr float kTreeWndRelSizeDefault = 0.25f;
