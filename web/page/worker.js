// The check runs here, off the page's thread: the wasm module, its program files, and the chosen
// photo mounted as a file of the module, read only as far as the check reads it.
'use strict';
importScripts('velmora_web.js');

const PROGRAM_DIR = '/velmora';
let module = null;
let photoDir = null;  // where the last photo is mounted; kept for 自动调整, which reads it again
let photoCount = 0;

function withString(text, use) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    try {
        return use(pointer);
    } finally {
        module._free(pointer);
    }
}

function readText(pointer) {
    return module.UTF8ToString(pointer);
}

// A missing file comes back as null; the module then says which one, in the window's words.
async function fetchProgramFile(name, fresh) {
    const response = await fetch(name, fresh ? { cache: 'no-cache' } : {});
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
}

// WORKERFS cuts a slice of the file for every read, and the C++ library reads a few KiB at a
// time: a 100 MB file took tens of seconds. Small reads are served from one block of 8 MiB.
const BLOCK_BYTES = 8 << 20;

function readInBlocks(workerfs) {
    const readSlice = workerfs.stream_ops.read;
    let block = null;  // { file, start, bytes }
    workerfs.stream_ops.read = (stream, buffer, offset, length, position) => {
        const file = stream.node.contents;
        if (length >= BLOCK_BYTES || position >= file.size)
            return readSlice(stream, buffer, offset, length, position);
        const wanted = Math.min(length, file.size - position);
        if (!block || block.file !== file || position < block.start ||
            position + wanted > block.start + block.bytes.length) {
            const end = Math.min(file.size, position + BLOCK_BYTES);
            block = { file, start: position, bytes: new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(position, end))) };
        }
        const from = position - block.start;
        buffer.set(block.bytes.subarray(from, from + wanted), offset);
        return wanted;
    };
}

async function open() {
    // The program files come while the module compiles. A host may have put its own setting.ini
    // beside the page: it is asked for afresh each time.
    const files = Promise.all([fetchProgramFile('setting.ini', true),
                               fetchProgramFile('haarcascade_frontalface_alt2.xml', false)]);
    module = await createVelmora();
    readInBlocks(module.WORKERFS);
    module.FS.mkdir(PROGRAM_DIR);
    const [settings, cascade] = await files;
    if (settings)
        module.FS.writeFile(`${PROGRAM_DIR}/setting.ini`, settings);
    if (cascade)
        module.FS.writeFile(`${PROGRAM_DIR}/haarcascade_frontalface_alt2.xml`, cascade);
    const status = withString(PROGRAM_DIR, (dir) => module._velmora_open(dir));
    const answer = readText(module._velmora_answer());
    postMessage({
        type: 'opened',
        ok: status === 0,
        answer: answer ? JSON.parse(answer) : null,
        error: readText(module._velmora_error()),
        card: status === 0 ? JSON.parse(readText(module._velmora_card())) : null,
    });
}

// The answer to a check or a fix: the batch checker's line, the window's words, and the bytes
// the desktop program would save, handed over rather than copied.
function reply(type, line) {
    const answer = readText(module._velmora_answer());
    const size = module._velmora_saved_size();
    const data = module._velmora_saved_data();
    const saved = size > 0 ? module.HEAPU8.slice(data, data + size) : null;
    postMessage({
        type,
        line,
        answer: answer ? JSON.parse(answer) : null,
        error: readText(module._velmora_error()),
        saved,
    }, saved ? [saved.buffer] : []);
}

function unmountPhoto() {
    if (photoDir === null)
        return;
    module.FS.unmount(photoDir);
    module.FS.rmdir(photoDir);
    photoDir = null;
}

function check(file) {
    unmountPhoto();
    photoDir = `/photo${++photoCount}`;
    module.FS.mkdir(photoDir);
    module.FS.mount(module.WORKERFS, { files: [file] }, photoDir);
    const line = withString(file.name, (name) =>
        withString(`${photoDir}/${file.name}`, (path) => readText(module._velmora_check_file(name, path))));
    reply('checked', line);
}

function fix() {
    reply('fixed', readText(module._velmora_fix()));
}

self.onmessage = async (event) => {
    const { type } = event.data;
    try {
        if (type === 'open')
            await open();
        else if (type === 'check')
            check(event.data.file);
        else if (type === 'fix')
            fix();
    } catch (error) {
        postMessage({ type: 'failed', of: type, error: String((error && error.message) || error) });
    }
};
