// The host's requests arrive as data over the web channel, and each is answered by its id.
import { ready, speak } from './tavio.js';

new QWebChannel(qt.webChannelTransport, (channel) => {
    const host = channel.objects.host;
    host.requested.connect((id, kind, text, speed) => {
        const work = kind === 'ready' ? ready() : speak(text, speed);
        work.then((value) => host.resolve(id, value),
                  (error) => host.reject(id, String(error && error.message || error)));
    });
    host.attached();
});
