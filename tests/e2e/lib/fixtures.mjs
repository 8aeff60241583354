// Small, hand-checked data for the journeys: a reference table and input files whose
// counts are known in advance.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Dated in its header as the shipped table is; the program shows that date.
export const REFERENCE_CSV = [
  'npa,nxx,state,city,carrier,as of 2026-05-10',
  '202,302,DC,Washington,Verizon',
  '212,555,NY,New York,AT&T',
  '310,555,CA,Los Angeles,T-Mobile',
  '415,555,CA,San Francisco,AT&T',
  '713,555,TX,Houston,Verizon',
].join('\n') + '\n';

// A table with a number column among others; one repeat, one unknown block, one invalid row.
export const NUMBERS_CSV = [
  'name,phone,note',
  'Alice,2023021234,a',
  'Bob,+1 (212) 555-0101,b',
  'Carol,212.555.0102,c',
  'Dan,310-555-0103,d',
  'Eve,4155550104,e',
  'Frank,7135550105,f',
  'Grace,9995550106,g',
  'Heidi,123,h',
  'Ivan,2125550101,i',
].join('\n') + '\n';

export const NUMBERS_SUMMARY = { total: 9, success: 6, unknown: 1, invalid: 1, duplicates: 1, kept: 8 };
// Kept rows per region of NUMBERS_CSV.
export const NUMBERS_REGIONS = { CA: 2, DC: 1, NY: 2, TX: 1, 无效: 1, 未识别: 1 };

// A plain list: three Texas numbers and one from California, told apart from NUMBERS_CSV by counts.
export const SECOND_TXT = ['7135550111', '713 555 0112', '(713) 555-0113', '3105550114'].join('\n') + '\n';
export const SECOND_SUMMARY = { total: 4, success: 4, unknown: 0, invalid: 0 };

// A contact list: cells the CSV writer must quote again (a comma, doubled quotes) and a CJK
// name, in three states; the number column sits in the middle.
export const CONTACTS_CSV = [
  'name,phone,email',
  '"Lee, Ann",2023021234,ann@example.com',
  '王小明,310-555-0103,wang@example.cn',
  '"Ng ""Kit"" Wong",4155550104,kit@example.com',
  'Zoë,7135550105,"zoe@example.com, zoe@work.example"',
].join('\n') + '\n';

export const THIRD_TXT = ['2023029999', '2023029998'].join('\n') + '\n';

export function makeTempDir(tag) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tessaly-e2e-${tag}-`));
}

// A working directory laid out as the program expects: data/ with the reference table,
// in/ with input files, out/ for exports.
export function makeWorkspace(tag) {
  const dir = makeTempDir(tag);
  fs.mkdirSync(path.join(dir, 'data'));
  fs.writeFileSync(path.join(dir, 'data', 'api-interface-database-20260720.csv'), REFERENCE_CSV);
  const inDir = path.join(dir, 'in');
  fs.mkdirSync(inDir);
  const files = {
    numbersCsv: path.join(inDir, 'numbers.csv'),
    secondTxt: path.join(inDir, 'second.TXT'),
    thirdCsv: path.join(inDir, 'third.csv'),
    sheetXlsx: path.join(inDir, 'sheet.xlsx'),
    notesDocx: path.join(inDir, 'notes.docx'),
    oldXls: path.join(inDir, 'old.xls'),
    contactsCsv: path.join(inDir, 'contacts.csv'),
  };
  fs.writeFileSync(files.numbersCsv, NUMBERS_CSV);
  fs.writeFileSync(files.secondTxt, SECOND_TXT);
  fs.writeFileSync(files.thirdCsv, 'phone\n' + THIRD_TXT);
  fs.writeFileSync(files.sheetXlsx, 'PK\u0003\u0004 not really a workbook');
  fs.writeFileSync(files.notesDocx, 'not a number file');
  fs.writeFileSync(files.oldXls, 'not a number file');
  fs.writeFileSync(files.contactsCsv, CONTACTS_CSV);
  return { dir, files, outDir: path.join(dir, 'out'), cleanup: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

// Today's date as the backend puts it into file names: local time, eight digits.
export function exportDate(d = new Date()) {
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}`;
}

// `count` reference rows, each a block of a Texas town of its own with a carrier of its own
// (the shipped table names thousands of carriers), and one number in each block: the run
// has `count` city and carrier groups, and a by-city or by-carrier export of the numbers
// writes one file per town.
export function townBlocks(count) {
  const rows = [];
  const numbers = [];
  for (let i = 0; i < count; i++) {
    const npa = 201 + Math.floor(i / 700);
    const nxx = 200 + (i % 700);
    const n = String(i).padStart(5, '0');
    rows.push(`${npa},${nxx},TX,Town ${n},"TOWN ${n} TELEPHONE COMPANY, INC."`);
    numbers.push(`${npa}${nxx}${String(i % 10000).padStart(4, '0')}`);
  }
  return { rows, numbers };
}

// The workspace's reference table replaced by `cities` town blocks; gives the input file.
export function writeManyCities(ws, cities) {
  const { rows, numbers } = townBlocks(cities);
  fs.writeFileSync(path.join(ws.dir, 'data', 'api-interface-database-20260720.csv'), ['npa,nxx,state,city,carrier', ...rows].join('\n') + '\n');
  const input = path.join(ws.dir, 'in', 'many-cities.txt');
  fs.writeFileSync(input, numbers.join('\n') + '\n');
  return input;
}

// Every state, territory and province of the shipped table.
export const EVERY_REGION = [
  'AL', 'AK', 'AZ', 'AR', 'CA', 'CO', 'CT', 'DE', 'FL', 'GA', 'HI', 'ID', 'IL', 'IN', 'IA', 'KS', 'KY',
  'LA', 'ME', 'MD', 'MA', 'MI', 'MN', 'MS', 'MO', 'MT', 'NE', 'NV', 'NH', 'NJ', 'NM', 'NY', 'NC', 'ND',
  'OH', 'OK', 'OR', 'PA', 'RI', 'SC', 'SD', 'TN', 'TX', 'UT', 'VT', 'VA', 'WA', 'WV', 'WI', 'WY', 'DC',
  'PR', 'AS', 'GU', 'MP', 'VI', 'AB', 'BC', 'MB', 'NB', 'NL', 'NS', 'NT', 'NU', 'ON', 'PE', 'QC', 'SK', 'YT',
];

// One reference block per region of EVERY_REGION and rows in every region: from 1 in the
// first to `most` in the last, growing evenly on a log scale.
export function everyRegionBlocks(most = 9653) {
  const rows = EVERY_REGION.map((code, i) => `${220 + i},555,${code},Town ${code},Carrier ${code}`);
  const counts = Object.fromEntries(EVERY_REGION.map((code, i) => [code, Math.round(most ** (i / (EVERY_REGION.length - 1)))]));
  const numbers = EVERY_REGION.flatMap((code, i) => Array.from({ length: counts[code] }, (_, n) => `${220 + i}555${String(n).padStart(4, '0')}`));
  return { rows, numbers, counts };
}

// The workspace's reference table with everyRegionBlocks added, and an input file of their
// numbers with two unknown and two invalid rows. Gives the input and the counts.
export function writeEveryRegion(ws, most) {
  const { rows, numbers, counts } = everyRegionBlocks(most);
  fs.appendFileSync(path.join(ws.dir, 'data', 'api-interface-database-20260720.csv'), rows.join('\n') + '\n');
  const input = path.join(ws.dir, 'in', 'every-region.txt');
  fs.writeFileSync(input, [...numbers, '9995550100', '9995550101', '123', '45'].join('\n') + '\n');
  return { input, counts };
}

// The workspace's table with a time zone for each block, one of them uncertain (El Paso keeps
// mountain time in a central state), and the program's zone names and zone files beside it, as
// shipped.
export const ZONED_REFERENCE_CSV = [
  'npa,nxx,state,city,carrier,time_zone,as of 2026-05-10',
  '202,302,DC,Washington,Verizon,America/New_York',
  '212,555,NY,New York,AT&T,America/New_York',
  '310,555,CA,Los Angeles,T-Mobile,America/Los_Angeles',
  '415,555,CA,San Francisco,AT&T,America/Los_Angeles',
  '713,555,TX,Houston,Verizon,America/Chicago|America/Denver',
].join('\n') + '\n';

// Kept rows of NUMBERS_CSV by zone over ZONED_REFERENCE_CSV, in the backend's order.
export const NUMBERS_ZONES = [
  ['America/New_York', 3],
  ['America/Los_Angeles', 2],
  ['America/Chicago|America/Denver', 1],
  ['', 2],
];

export function writeZonedTable(ws, repoRoot) {
  fs.writeFileSync(path.join(ws.dir, 'data', 'api-interface-database-20260720.csv'), ZONED_REFERENCE_CSV);
  fs.copyFileSync(path.join(repoRoot, 'data', 'zone-names.csv'), path.join(ws.dir, 'data', 'zone-names.csv'));
  fs.cpSync(path.join(repoRoot, 'data', 'zoneinfo'), path.join(ws.dir, 'data', 'zoneinfo'), { recursive: true });
}
