#pragma once

// The one application-wide rotation policy that every QSRotatingVC asks first.
class QSRotatingVCRotationDelegate
{
public:
    virtual ~QSRotatingVCRotationDelegate() = default;
    virtual bool shouldAutorotate() = 0;
    virtual int supportedInterfaceOrientations() = 0;
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) = 0;
};
