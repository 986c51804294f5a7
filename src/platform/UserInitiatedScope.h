#pragma once

// Marks the code running because the user pressed something (an alert or sheet button's closure,
// a control's tap closure). Opens of outside URLs are only let through inside such a scope or
// shortly after a touch. Main thread only; scopes nest.
class UserInitiatedScope
{
public:
    UserInitiatedScope();
    ~UserInitiatedScope();
    UserInitiatedScope(const UserInitiatedScope &) = delete;
    UserInitiatedScope &operator=(const UserInitiatedScope &) = delete;

    static bool isActive();
};
