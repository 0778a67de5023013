#pragma once

#include "Platform/ReduceMotion.h"

struct _GSettings;

// GNOME's animations switch (org.gnome.desktop.interface enable-animations), read only where
// that schema is installed; elsewhere motion is never reduced.
class ReduceMotionGnome final : public ReduceMotion {
public:
    ReduceMotionGnome();
    ~ReduceMotionGnome() override;
    ReduceMotionGnome(const ReduceMotionGnome&) = delete;
    ReduceMotionGnome& operator=(const ReduceMotionGnome&) = delete;

    bool isOn() override;

private:
    _GSettings* m_settings = nullptr;
};
