#pragma once

#include <QLoggingCategory>

// The screen capture's category, shared by the capture tool and the chat that files its pictures.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
