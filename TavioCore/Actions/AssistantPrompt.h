#pragma once

#include <QString>

// The instructions both chat backends give the model, each followed by a sentence of its own
// on what it runs on. One line, no trailing space.
QString assistantPrompt();
