#pragma once

#include <QString>

// A duration as the summaries print it: "1 h 05" from an hour on, else "45 min", rounded to the
// nearest minute. A value that is not finite or too large for a count of minutes gives "0 min".
QString hoursText(double seconds);
