/*
 * Gives the abstract web-analytics sink its out-of-line virtual destructor.
 */
#include "analytics/WebAnalyticsSink.h"

WebAnalyticsSink::~WebAnalyticsSink() = default;
