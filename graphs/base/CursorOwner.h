#pragma once

// The graph window that carries a cursor: told when the cursor moved or changed its pattern,
// so that its cursor bar reads the cursor out again.
class ICursorOwner {
public:
    virtual void RefreshCursorBar() = 0;

protected:
    ~ICursorOwner() = default;
};
