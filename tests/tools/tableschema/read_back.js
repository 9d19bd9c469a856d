// Reads a Table Schema back as a consumer of the standard does: validates it, then casts every
// row of a CSV file (delimited by the third argument, a comma by default) by it. Prints one JSON object: {"valid", "errors", "rows"}, the rows cast
// (dates as their ISO text), or the first error of casting in "errors".
'use strict';

const { Schema, Table } = require('tableschema');

async function main(schemaPath, csvPath, delimiter) {
  const schema = await Schema.load(schemaPath);
  const result = { valid: schema.valid, errors: schema.errors.map((error) => error.message), rows: [] };
  if (schema.valid) {
    try {
      const table = await Table.load(csvPath, { schema: schemaPath, delimiter });
      result.rows = await table.read({ cast: true });
    } catch (error) {
      const inner = error.errors ? error.errors.map((each) => each.message) : [];
      result.errors.push([error.message, ...inner].join(': '));
    }
  }
  process.stdout.write(JSON.stringify(result) + '\n');
}

main(process.argv[2], process.argv[3], process.argv[4] || ',').catch((error) => {
  process.stderr.write(String(error.stack || error) + '\n');
  process.exit(1);
});
