// Reads [{input, base}] as JSON from the file named on the command line and
// prints what Node's URL makes of each, for url_test to compare against.
const fs = require('fs');
const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const results = cases.map(({ input, base }) => {
  try {
    const url = base === null ? new URL(input) : new URL(input, base);
    return {
      href: url.href, protocol: url.protocol, hostname: url.hostname, port: url.port,
      pathname: url.pathname, search: url.search, hash: url.hash, origin: url.origin,
    };
  } catch {
    return null;
  }
});
process.stdout.write(JSON.stringify(results));
