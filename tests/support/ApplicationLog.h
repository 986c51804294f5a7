#pragma once

#include <QString>

// What the application has written to its log files in the current data root so far.
namespace ApplicationLog {
QString text();
} // namespace ApplicationLog
