// The page code's checks (check_pages.mjs) on a copy of the page files: a file whose format or
// lint is off fails them, named by its own file and line also when it is a part of a joined script.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.join(HERE, "..", "..");
const CHECK = path.join(HERE, "check_pages.mjs");
const COPIED = [
  "web",
  "src/main/bridge.js",
  "src/framework/page_interface.js",
  "src/framework/call_world.js",
  ".prettierrc.json",
];

function copyOfThePages() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "tl-pages-"));
  for (const name of COPIED) fs.cpSync(path.join(SOURCE, name), path.join(root, name), { recursive: true });
  return root;
}

function check(root, ...options) {
  const run = spawnSync(process.execPath, [CHECK, "--root", root, ...options], { encoding: "utf8" });
  return { status: run.status, output: run.stdout + run.stderr };
}

test("the page code as it stands passes", () => {
  const root = copyOfThePages();
  try {
    assert.deepEqual(check(root), { status: 0, output: "check-pages: page code formatted and clean\n" });
  } finally {
    fs.rmSync(root, { recursive: true });
  }
});

test("a file out of format fails, and --write formats it back", () => {
  const cases = [
    { file: "web/app/call.js", from: "return Promise.resolve(", to: "return   Promise.resolve (" },
    { file: "web/app/end.js", from: "  go(st.page);\n", to: "  go(st.page)\n" },
    { file: "web/style.css", from: "font-weight: 100 900;", to: "font-weight:100 900 ;" },
    { file: "src/main/bridge.js", from: "(function () {", to: "(function(){" },
    { file: "src/framework/page_interface.js", from: "(function () {", to: "(function(){" },
    { file: "src/framework/call_world.js", from: "var KEY = ", to: "var KEY=" },
  ];
  for (const c of cases) {
    const root = copyOfThePages();
    try {
      const file = path.join(root, c.file);
      const formatted = fs.readFileSync(file, "utf8");
      assert.ok(formatted.includes(c.from), c.file);
      fs.writeFileSync(file, formatted.replace(c.from, c.to));
      const failed = check(root);
      assert.equal(failed.status, 1, c.file);
      assert.match(failed.output, new RegExp(`^${c.file}: not formatted`, "m"), c.file);
      assert.equal(failed.output.split("\n").filter((line) => line.includes("not formatted")).length, 1, failed.output);

      assert.equal(check(root, "--write").status, 0, c.file);
      assert.equal(fs.readFileSync(file, "utf8"), formatted, c.file);
    } finally {
      fs.rmSync(root, { recursive: true });
    }
  }
});

test("a lint finding fails, told at the part's own line", () => {
  const cases = [
    { file: "web/app/format.js", add: "  const neverRead = 1;\n", where: "neverRead", rule: "no-unused-vars" },
    { file: "web/app/table.js", add: "  undefinedName();\n", where: "undefinedName", rule: "no-undef" },
    { file: "web/app/begin.js", add: "  if (HN == 60) HN;\n", where: "==", rule: "eqeqeq" },
    { file: "src/main/bridge.js", add: "notDefinedHere();\n", where: "notDefinedHere", rule: "no-undef" },
  ];
  for (const c of cases) {
    const root = copyOfThePages();
    try {
      const file = path.join(root, c.file);
      const text = fs.readFileSync(file, "utf8") + c.add;
      fs.writeFileSync(file, text);
      const line = text.split("\n").length - 1;
      const column = c.add.indexOf(c.where) + 1;
      const failed = check(root);
      assert.equal(failed.status, 1, c.file);
      assert.match(failed.output, new RegExp(`^${c.file}:${line}:${column}: .*\\(${c.rule}\\)$`, "m"), failed.output);
    } finally {
      fs.rmSync(root, { recursive: true });
    }
  }
});
