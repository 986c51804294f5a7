#pragma once

#include <QString>

// Why a request ended without an answer, with the platform's URL error codes. code 0: no error.
struct URLError
{
    enum Code : int {
        None = 0,
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        SecureConnectionFailed = -1200,
    };

    int code = None;
    QString description;
    // The system's error number (errno) behind a file that could not be made or written, such as
    // ENOSPC or EACCES; 0 for every other error.
    int fileSystemError = 0;

    bool isError() const { return code != None; }
};
