// The web module against the native batch checker over every committed fixture: each JSON line
// must be the same bytes as `velmora-check --json` prints for the file, and each accepted photo's
// saved bytes the same as `velmora-check --save-dir` writes.
//   node --no-experimental-fetch same_results.mjs MODULE.js NATIVE-VELMORA-CHECK
// Run from the source folder. Exit status 77 (CTest's skip) when there is no native checker.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openModule } from './velmora_module.mjs';

const [modulePath, native] = process.argv.slice(2);
if (!modulePath || !native) {
    console.error('usage: same_results.mjs MODULE.js NATIVE-VELMORA-CHECK');
    process.exit(2);
}
if (!fs.existsSync(native)) {
    console.error(`${native}: no native batch checker to compare with (cmake --preset default)`);
    process.exit(77);
}

const folders = ['tests/fixtures', 'tests/fixtures/calibration'];
const temporary = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-web-'));
const expected = new Map();  // file -> { line, saved }
try {
    for (const [index, folder] of folders.entries()) {
        const photos = fs.readdirSync(folder).filter((name) => name.endsWith('.jpg')).sort()
            .map((name) => `${folder}/${name}`);
        // Each folder saves into its own, so that two photos of one name cannot meet.
        const saveDir = path.join(temporary, String(index));
        fs.mkdirSync(saveDir);
        const run = (extra) => {
            try {
                return execFileSync(native, ['--json', '--quiet', '--jobs', '1', ...extra, '--', ...photos],
                                    { encoding: 'buffer', maxBuffer: 1 << 28 });
            } catch (e) {
                if (e.status === 1) return e.stdout;  // some rejected: the expected answer
                throw e;
            }
        };
        const lines = run([]).toString('utf8').split('\n').filter((line) => line.length > 0);
        run(['--save-dir', saveDir]);
        if (lines.length !== photos.length)
            throw new Error(`${folder}: ${photos.length} photos, but ${lines.length} lines from the native checker`);
        photos.forEach((photo, i) => {
            const savedPath = path.join(saveDir, path.basename(photo));
            expected.set(photo, { line: lines[i], saved: fs.existsSync(savedPath) ? fs.readFileSync(savedPath) : null });
        });
    }
} finally {
    fs.rmSync(temporary, { recursive: true, force: true });
}

const web = await openModule(modulePath, path.dirname(native));
let lineDifferences = 0;
let savedDifferences = 0;
let saved = 0;
for (const [photo, want] of expected) {
    const got = web.check(photo, fs.readFileSync(photo));
    if (Buffer.compare(Buffer.from(got.line, 'utf8'), Buffer.from(want.line, 'utf8')) !== 0) {
        ++lineDifferences;
        console.log(`${photo}: the lines differ${got.error ? ` (${got.error})` : ''}\n  native: ${want.line}\n  web:    ${got.line}`);
    }
    // The saved photo on its own: a line may differ in a figure while the photo is the same.
    const wantSaved = want.saved ?? Buffer.alloc(0);
    if (Buffer.compare(got.saved, wantSaved) !== 0) {
        ++savedDifferences;
        console.log(`${photo}: the saved photos differ: native ${wantSaved.length} bytes, web ${got.saved.length} bytes` +
                    (got.error ? ` (${got.error})` : ''));
    } else if (want.saved) {
        ++saved;
    }
}
console.log(`${expected.size} photos: ${lineDifferences} lines differ; ${saved} accepted photos saved the same, ` +
            `${savedDifferences} differ`);
process.exit(lineDifferences === 0 && savedDifferences === 0 && expected.size > 0 ? 0 : 1);
