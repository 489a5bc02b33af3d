// Times the web module's check of one photo under node, for comparing with the native checker.
//   node --no-experimental-fetch time_check.mjs MODULE.js PROGRAM-DIR PHOTO [REPEATS]
// Prints the time to load the module and open the program directory, then each check's time.
import fs from 'node:fs';
import { performance } from 'node:perf_hooks';
import { openModule } from './velmora_module.mjs';

const [modulePath, programDir, photo, repeats = '5'] = process.argv.slice(2);
if (!photo) {
    console.error('usage: time_check.mjs MODULE.js PROGRAM-DIR PHOTO [REPEATS]');
    process.exit(2);
}
let start = performance.now();
const web = await openModule(modulePath, programDir);
console.log(`load and open: ${(performance.now() - start).toFixed(0)} ms`);
const bytes = fs.readFileSync(photo);
for (let i = 0; i < Number(repeats); ++i) {
    start = performance.now();
    const result = web.check(photo, bytes);
    const ms = performance.now() - start;
    const outcome = JSON.parse(result.line);
    console.log(`check ${i + 1}: ${ms.toFixed(0)} ms (accepted: ${outcome.accepted}, tip: ${outcome.tip})`);
}
