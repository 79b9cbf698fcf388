// Checks the page code's format (prettier) and lint (eslint, eslint.config.mjs beside this file):
// the pages and the style sheet under web/, the parts that web/assets.txt joins into one script,
// the bridge script and the page interface script. A joined script's parts share one scope and
// none parses alone, so they are checked as the script they make, each part's findings told under
// its own file and line.
//   node tests/web/check_pages.mjs [--write] [--root DIR]
// --write formats the files in place first. Exits 1 on any finding.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";
import * as prettier from "prettier";
import assetList from "./asset_list.js";

const { assetTable } = assetList;

const HERE = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const write = args.includes("--write");
const rootAt = args.indexOf("--root");
const ROOT = path.resolve(rootAt >= 0 ? args[rootAt + 1] : path.join(HERE, "..", ".."));

const PLAIN_FILES = [
  "web/index.html",
  "web/splash.html",
  "web/style.css",
  "src/main/bridge.js",
  "src/framework/page_interface.js",
  "src/framework/call_world.js",
];
// Stands on its own line between two parts of a joined script; the formatter keeps it there.
const PART = "// @part ";

// The joined scripts of web/assets.txt: each key with more than one part, with its parts in order.
function joinedScripts() {
  return [...assetTable(path.join(ROOT, "web"))]
    .filter(([, parts]) => parts.length > 1)
    .map(([key, parts]) => [key, parts.map((part) => "web/" + part)]);
}

const read = (file) => fs.readFileSync(path.join(ROOT, file), "utf8");

// The parts as one script, and the line of the joined text where each part starts.
function join(parts) {
  let text = "";
  const starts = [];
  parts.forEach((part, i) => {
    if (i > 0) text += PART + part + "\n";
    starts.push({ part, line: text.split("\n").length });
    text += read(part);
  });
  return { text, starts };
}

// The formatted joined text back in its parts: each starts at its first line and ends with one newline.
function split(parts, formatted) {
  const texts = new Map();
  let current = parts[0];
  let lines = [];
  const keep = () => texts.set(current, lines.join("\n").replace(/^\n+/, "").replace(/\n*$/, "\n"));
  for (const line of formatted.split("\n")) {
    const marker = line.trim();
    if (marker.startsWith(PART)) {
      keep();
      current = marker.slice(PART.length);
      lines = [];
    } else {
      lines.push(line);
    }
  }
  keep();
  return texts;
}

async function formatted(file, text) {
  const options = (await prettier.resolveConfig(path.join(ROOT, file))) ?? {};
  return prettier.format(text, { ...options, filepath: path.join(ROOT, file) });
}

const findings = [];

// Compares each file with its formatted text, or writes that text with --write.
function compare(file, want) {
  if (read(file) === want) return;
  if (write) fs.writeFileSync(path.join(ROOT, file), want);
  else findings.push(`${file}: not formatted (scripts/check-pages --write formats it)`);
}

async function formatAll() {
  for (const [, parts] of joinedScripts()) {
    const texts = split(parts, await formatted(parts[0], join(parts).text));
    for (const part of parts) compare(part, texts.get(part));
  }
  for (const file of PLAIN_FILES) compare(file, await formatted(file, read(file)));
}

async function lintAll() {
  const eslint = new ESLint({ cwd: ROOT, overrideConfigFile: path.join(HERE, "eslint.config.mjs") });
  const report = (where, message) => findings.push(`${where}: ${message.message} (${message.ruleId ?? "parse"})`);
  for (const [key, parts] of joinedScripts()) {
    const { text, starts } = join(parts);
    const [result] = await eslint.lintText(text, { filePath: path.join(ROOT, "web" + key) });
    for (const message of result.messages) {
      const at = starts.findLast((start) => start.line <= message.line);
      report(`${at.part}:${message.line - at.line + 1}:${message.column}`, message);
    }
  }
  for (const file of PLAIN_FILES.filter((name) => name.endsWith(".js"))) {
    const [result] = await eslint.lintText(read(file), { filePath: path.join(ROOT, file) });
    for (const message of result.messages) report(`${file}:${message.line}:${message.column}`, message);
  }
}

await formatAll();
await lintAll();
for (const finding of findings) console.error(finding);
console.log(
  findings.length ? `check-pages: ${findings.length} findings` : "check-pages: page code formatted and clean",
);
process.exitCode = findings.length ? 1 : 0;
