// Loads the web module under node with a program directory copied into its memory, and checks
// photos through its C functions: what a page does, without the page.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

// The module with a program directory in its memory: FILES maps each name (tips/ included) to
// its bytes. Throws, with the module's words, when the module cannot open it.
export async function openModuleWith(modulePath, files) {
    const require = createRequire(import.meta.url);
    const createVelmora = require(path.resolve(modulePath));
    const module = await createVelmora();
    const dir = '/velmora/';
    module.FS.mkdir('/velmora');
    module.FS.mkdir('/velmora/tips');
    for (const [name, bytes] of Object.entries(files))
        module.FS.writeFile(dir + name, bytes);

    const withString = (text, use) => {
        const size = module.lengthBytesUTF8(text) + 1;
        const pointer = module._malloc(size);
        module.stringToUTF8(text, pointer, size);
        try { return use(pointer); } finally { module._free(pointer); }
    };
    const opened = withString(dir, (pointer) => module._velmora_open(pointer));
    if (opened !== 0) {
        const error = new Error(module.UTF8ToString(module._velmora_error()));
        error.code = opened;
        throw error;
    }
    // The JSON line for the photo's bytes, and the saved photo's bytes when it was accepted.
    const check = (fileName, bytes) => {
        const pointer = module._malloc(Math.max(bytes.length, 1));
        module.HEAPU8.set(bytes, pointer);
        try {
            const line = withString(fileName, (name) => module.UTF8ToString(module._velmora_check_photo(name, pointer, bytes.length)));
            const error = module.UTF8ToString(module._velmora_error());
            const size = module._velmora_saved_size();
            const data = module._velmora_saved_data();
            const saved = Buffer.from(module.HEAPU8.subarray(data, data + size));
            return { line, saved, error };
        } finally {
            module._free(pointer);
        }
    };
    return { check };
}

// The program directory's files as the native checker has them beside it.
export function programFiles(programDir) {
    const files = {};
    for (const name of ['setting.ini', 'haarcascade_frontalface_alt2.xml'])
        files[name] = fs.readFileSync(path.join(programDir, name));
    for (const name of fs.readdirSync(path.join(programDir, 'tips')))
        files['tips/' + name] = fs.readFileSync(path.join(programDir, 'tips', name));
    return files;
}

export async function openModule(modulePath, programDir) {
    return openModuleWith(modulePath, programFiles(programDir));
}
