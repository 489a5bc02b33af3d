// The module's answers when its program directory cannot be used, against the native checker's
// for the same files: a page must say what is wrong as the batch checker does, never check
// photos without settings or without a face detector.
//   node --no-experimental-fetch open_errors.mjs MODULE.js NATIVE-VELMORA-CHECK
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openModuleWith, programFiles } from './velmora_module.mjs';

const [modulePath, native] = process.argv.slice(2);
if (!fs.existsSync(native ?? '')) {
    console.error(`${native}: no native batch checker to compare with (cmake --preset default)`);
    process.exit(77);
}
const good = programFiles(path.dirname(native));
const without = (name) => Object.fromEntries(Object.entries(good).filter(([key]) => key !== name));
// setting.ini with one key's value replaced (the first of a key counts, as with Windows' reader).
const settingsWith = (key, value) => ({
    ...good, 'setting.ini': Buffer.from(good['setting.ini'].toString('utf8').replace(new RegExp(`^${key}=.*$`, 'm'), `${key}=${value}`)),
});
const cases = [
    { name: 'no setting.ini', files: without('setting.ini'), code: 1 },
    { name: 'a normalised width of 0', files: settingsWith('dst_width', 0), code: 1 },
    { name: 'a background strip outside the photo', files: settingsWith('jc_a', 100000), code: 1 },
    { name: 'no face cascade', files: without('haarcascade_frontalface_alt2.xml'), code: 2 },
    { name: 'a face cascade that is not one', files: { ...good, 'haarcascade_frontalface_alt2.xml': Buffer.from('<opencv_storage/>') }, code: 2 },
];

// What the native checker says for the same program directory, without its "velmora-check: PATH: ".
function nativeMessage(files) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-web-open-'));
    try {
        fs.copyFileSync(native, path.join(dir, 'velmora-check'));
        fs.mkdirSync(path.join(dir, 'tips'));
        for (const [name, bytes] of Object.entries(files))
            fs.writeFileSync(path.join(dir, name), bytes);
        try {
            execFileSync(path.join(dir, 'velmora-check'), ['--json', '--quiet', 'tests/fixtures/id_white.jpg'],
                         { stdio: ['ignore', 'ignore', 'pipe'] });
            return null;
        } catch (e) {
            return e.stderr.toString().trim().replace(/^velmora-check: .*?: /, '');
        }
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

let failures = 0;
for (const c of cases) {
    const want = nativeMessage(c.files);
    let got = null;
    let code = 0;
    try {
        await openModuleWith(modulePath, c.files);
    } catch (e) {
        got = e.message;
        code = e.code;
    }
    const ok = want !== null && got === want && code === c.code;
    if (!ok)
        ++failures;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${c.name}: native "${want}", web "${got}" (code ${code}, expected ${c.code})`);
}
process.exit(failures === 0 ? 0 : 1);
