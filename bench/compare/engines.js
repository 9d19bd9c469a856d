// One job of DuckDB or polars on one CSV file, for compare.py to time as a whole process.
// Prints the seconds the job itself took inside the process (the library loaded before).
//
//   node engines.js load FILE [THREADS]       CREATE TABLE t AS SELECT * FROM
//                                             read_csv_auto(FILE, sample_size=-1)
//   node engines.js sampled FILE [THREADS]    the same load, typed from DuckDB's default sample
//   node engines.js summarize FILE [THREADS]  SUMMARIZE SELECT * FROM read_csv_auto(FILE)
//   node engines.js describe FILE             polars readCSV(FILE).describe()
//   node engines.js versions
"use strict";

const [job, file, threads] = process.argv.slice(2);

function quoted(text) {
  return "'" + text.replace(/'/g, "''") + "'";
}

async function duckdb(statement) {
  const { DuckDBInstance } = require("@duckdb/node-api");
  const instance = await DuckDBInstance.create(":memory:");
  const connection = await instance.connect();
  if (threads) await connection.run(`SET threads = ${Number(threads)}`);
  const start = process.hrtime.bigint();
  const reader = await connection.runAndReadAll(statement);
  const rows = reader.getRows().length;
  return [Number(process.hrtime.bigint() - start) / 1e9, rows];
}

function polars() {
  const pl = require("nodejs-polars");
  const start = process.hrtime.bigint();
  const frame = pl.readCSV(file);
  const described = frame.describe();
  return [Number(process.hrtime.bigint() - start) / 1e9, described.height];
}

async function main() {
  let result;
  if (job === "load") {
    result = await duckdb(
      `CREATE TABLE t AS SELECT * FROM read_csv_auto(${quoted(file)}, sample_size=-1)`);
  } else if (job === "sampled") {
    result = await duckdb(`CREATE TABLE t AS SELECT * FROM read_csv_auto(${quoted(file)})`);
  } else if (job === "summarize") {
    result = await duckdb(`SUMMARIZE SELECT * FROM read_csv_auto(${quoted(file)})`);
  } else if (job === "describe") {
    result = polars();
  } else if (job === "versions") {
    const { DuckDBInstance } = require("@duckdb/node-api");
    const connection = await (await DuckDBInstance.create(":memory:")).connect();
    const duck = (await connection.runAndReadAll("SELECT version()")).getRows()[0][0];
    const pl = require("nodejs-polars/package.json").version;
    console.log(JSON.stringify({ duckdb: duck, polars: pl, node: process.version }));
    return;
  } else {
    throw new Error(`unknown job ${job}`);
  }
  console.log(JSON.stringify({ seconds: result[0], rows: result[1] }));
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
