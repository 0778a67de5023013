// The engine's contract: ready() loads eSpeak NG and gives its sample rate; speak(text, speed)
// gives the Base64 of the samples as little-endian 32-bit floats, mono, at that rate.
import ESpeakNg from './espeak-ng.js';

const rate = 22050;
let compiled = null;

// fetch() and instantiateStreaming() do not work on a custom scheme: the bytes come by XHR.
function bytesOf(name) {
    return new Promise((resolve, reject) => {
        const request = new XMLHttpRequest();
        request.open('GET', name);
        request.responseType = 'arraybuffer';
        request.onload = () => request.status === 200 ? resolve(request.response)
                                                      : reject(new Error(name + ': ' + request.status));
        request.onerror = () => reject(new Error(name + ' unreadable'));
        request.send();
    });
}

export async function ready() {
    if (!compiled)
        compiled = await WebAssembly.compile(await bytesOf('./espeak-ng.wasm'));
    return rate;
}

// The WAV eSpeak NG writes: 16-bit mono PCM after its chunks.
function samplesOf(wav) {
    const view = new DataView(wav.buffer, wav.byteOffset, wav.byteLength);
    let at = 12;
    while (at + 8 <= view.byteLength) {
        const id = String.fromCharCode(wav[at], wav[at + 1], wav[at + 2], wav[at + 3]);
        let size = view.getUint32(at + 4, true);
        at += 8;
        if (id === 'data') {
            // Streamed files leave the size unset.
            size = Math.min(size, view.byteLength - at);
            const floats = new Float32Array(size >> 1);
            for (let i = 0; i < floats.length; ++i)
                floats[i] = view.getInt16(at + 2 * i, true) / 32768;
            return floats;
        }
        at += size + (size & 1);
    }
    return new Float32Array(0);
}

function base64Of(floats) {
    const bytes = new Uint8Array(floats.length * 4);
    const view = new DataView(bytes.buffer);
    floats.forEach((sample, i) => view.setFloat32(4 * i, sample, true));
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
}

export async function speak(text, speed) {
    await ready();
    // 175 words a minute is eSpeak's normal pace; it takes 80 to 450.
    const wpm = Math.round(Math.min(450, Math.max(80, 175 * (Number(speed) || 1))));
    const engine = await ESpeakNg({
        // The text goes in a file, never among the options.
        arguments: ['-v', 'fr', '-s', String(wpm), '-w', 'out.wav', '-f', 'in.txt'],
        preRun: [(module) => module.FS.writeFile('in.txt', String(text))],
        instantiateWasm: (imports, done) => {
            WebAssembly.instantiate(compiled, imports).then((instance) => done(instance));
            return {};
        },
        print: () => {},
        printErr: () => {},
    });
    return base64Of(samplesOf(engine.FS.readFile('out.wav')));
}
