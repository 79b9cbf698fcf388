"use strict";
// Writes pictures of the page for a person to look at: every language in the
// light and dark themes at 1280 x 800, the Settings page, and one narrow window.
// Usage: node tests/web/screenshots.js <folder>
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

async function shoot(browser, folder, name, options, page) {
  const opened = options.native === false ? h.open : h.ready;
  const s = await opened(browser, { ...options, storage: { speed: "paused", ...options.storage } });
  if (page) await s.page.evaluate((p) => window.__sysmon.go(p), page);
  await s.page.evaluate(() => document.fonts.ready);
  await s.page.screenshot({ path: path.join(folder, name + ".png") });
  await s.context.close();
}

(async () => {
  const folder = path.resolve(process.argv[2] ?? path.join(__dirname, "..", "..", "build", "screenshots"));
  fs.mkdirSync(folder, { recursive: true });
  const browser = await h.launch();
  try {
    for (const lang of ["fa", "en", "de"]) {
      for (const colorScheme of ["light", "dark"]) {
        await shoot(browser, folder, `processes-${lang}-${colorScheme}`, { colorScheme, storage: { lang } });
        await shoot(browser, folder, `settings-${lang}-${colorScheme}`, { colorScheme, storage: { lang } }, "settings");
      }
    }
    await shoot(browser, folder, "settings-fa-narrow", { viewport: { width: 800, height: 600 }, storage: { lang: "fa" } }, "settings");
    await shoot(browser, folder, "landing", { native: false, storage: {} });
  } finally {
    await browser.close();
  }
  console.log("screenshots in " + folder);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
