// The installed program, driven through WebKitWebDriver from a folder without data/: a run
// of one number of the installed table's first block is matched with that block's state,
// which only the installed table can give (the built-in six-row table lacks the block).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { eventually, runWithDriver } from '../../tests/desktop/webdriver.mjs';

const binary = process.env.TESSALY_BIN;
const scratch = process.env.TESSALY_SCRATCH;
const artifacts = process.env.TESSALY_TEST_ARTIFACTS;
const [, first] = fs.readFileSync(process.env.TESSALY_TABLE, 'utf8').split('\n');
const [npa, nxx, state] = first.split(',');
const builtIn = ['202-302', '213-555', '646-888', '305-777', '512-444', '206-333'];
assert.ok(!builtIn.includes(`${npa}-${nxx}`), `${npa}-${nxx} is also in the built-in table`);

const work = path.join(scratch, 'elsewhere');
const input = path.join(work, 'numbers.txt');
fs.writeFileSync(input, `${npa}${nxx}0100\n`);

runWithDriver(work, path.join(artifacts, 'webdriver.log'), async (wd) => {
  await wd.start(binary, ['--automation']);
  await eventually('the first page', () => wd.find('.drop-zone'));
  const answer = await wd.executeAsync(`const done = arguments[1];
    window.tessaly.App.ProcessNumbers({ input_path: arguments[0], deduplicate: false })
      .then((r) => done({ result: r }), (e) => done({ error: e.message }));`, input);
  assert.equal(answer.error, undefined);
  assert.equal(answer.result.summary.success, 1, JSON.stringify(answer.result.summary));
  assert.equal(answer.result.preview[0].region, state);
  console.log(`${npa}-${nxx}: ${state}, from the installed table`);
});
