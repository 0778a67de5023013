#include "Platform/CaptureLog.h"

Q_LOGGING_CATEGORY(lcCapture, "fr.vun.tavio.capture")
