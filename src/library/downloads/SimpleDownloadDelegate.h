#pragma once

class SimpleDownload;

// Hears how a SimpleDownload ended.
class SimpleDownloadDelegate
{
public:
    virtual ~SimpleDownloadDelegate();
    // Once per fetch, on the main thread: success is false for an HTTP error status, a failed
    // connection (after its retries) and a refused login.
    virtual void downloadFinished(SimpleDownload *download, bool success) = 0;
};
