/*
 * Defines the sink interface's virtual destructor once, out of line.
 */
#include "analytics/AnalyticsEventSink.h"

AnalyticsEventSink::~AnalyticsEventSink() = default;
