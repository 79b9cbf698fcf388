"use strict";
// The asset table as the shell packs it from web/assets.txt: a key is one file, or several joined
// in the order listed ("/app.js = a.js" then "/app.js += b.js"), each file named under web/.
const fs = require("node:fs");
const path = require("node:path");

function assetTable(web) {
  const table = new Map();
  for (const line of fs.readFileSync(path.join(web, "assets.txt"), "utf8").split("\n")) {
    const m = /^(\/\S*)\s*(\+?)=\s*(\S+)\s*$/.exec(line);
    if (!m) continue;
    if (m[2]) table.get(m[1]).push(m[3]);
    else table.set(m[1], [m[3]]);
  }
  return table;
}

module.exports = { assetTable };
