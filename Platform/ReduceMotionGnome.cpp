#include "Platform/ReduceMotionGnome.h"

#include <gio/gio.h>

namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";

} // namespace

ReduceMotionGnome::ReduceMotionGnome()
{
    // Making settings of a schema that is not installed aborts the process: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema
        = source ? g_settings_schema_source_lookup(source, interfaceSchema, TRUE) : nullptr;
    if (!schema)
        return;
    if (g_settings_schema_has_key(schema, animationsKey))
        m_settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
}

ReduceMotionGnome::~ReduceMotionGnome()
{
    if (m_settings)
        g_object_unref(m_settings);
}

bool ReduceMotionGnome::isOn()
{
    return m_settings && !g_settings_get_boolean(m_settings, animationsKey);
}
