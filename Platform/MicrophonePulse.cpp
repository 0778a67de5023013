#include "Platform/MicrophonePulse.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>

#include <string>

namespace {

struct Probe {
    bool answered = false;
    std::string defaultSource;
    bool running = false;
};

// One turn of the loop, waiting no later than the deadline; false once it has passed or the
// loop failed.
bool turn(pa_mainloop* loop, const QElapsedTimer& clock)
{
    const qint64 left = MicrophonePulse::deadlineMs - clock.elapsed();
    if (left <= 0)
        return false;
    if (pa_mainloop_prepare(loop, int(left * 1000)) < 0)
        return false;
    if (pa_mainloop_poll(loop) < 0)
        return false;
    return pa_mainloop_dispatch(loop) >= 0;
}

bool await(pa_mainloop* loop, pa_operation* operation, const QElapsedTimer& clock)
{
    if (!operation)
        return false;
    bool done = true;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        if (!turn(loop, clock)) {
            pa_operation_cancel(operation);
            done = false;
            break;
        }
    pa_operation_unref(operation);
    return done;
}

bool ask(pa_mainloop* loop, pa_context* context, const QElapsedTimer& clock)
{
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state) || !turn(loop, clock))
            return false;
    }

    Probe probe;
    pa_operation* server = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* found = static_cast<Probe*>(data);
            if (info && info->default_source_name)
                found->defaultSource = info->default_source_name;
        },
        &probe);
    if (!await(loop, server, clock) || probe.defaultSource.empty())
        return false;

    pa_operation* source = pa_context_get_source_info_by_name(
        context, probe.defaultSource.c_str(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* found = static_cast<Probe*>(data);
            if (eol || !info)
                return;
            found->answered = true;
            // An output's monitor is no microphone: its recording is no call.
            found->running
                = info->state == PA_SOURCE_RUNNING && info->monitor_of_sink == PA_INVALID_INDEX;
        },
        &probe);
    return await(loop, source, clock) && probe.answered && probe.running;
}

} // namespace

bool MicrophonePulse::inUse()
{
    QElapsedTimer clock;
    clock.start();
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tavio");
    bool running = false;
    if (context) {
        running = ask(loop, context, clock);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return running;
}
