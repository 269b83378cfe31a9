// The console's analytics commands: `analytics` (the events the analytics service received, in
// order, with their parameters), `eventlog` (the lines of <data>/EventLog.txt),
// `assert-analytics NAME...` (the received names are exactly these, in order) and
// `analytics-dependency STATUS` (the answer of the next dependency check).
#pragma once

namespace fb {

class Console;

void add_analytics_commands(Console& console);

}  // namespace fb
