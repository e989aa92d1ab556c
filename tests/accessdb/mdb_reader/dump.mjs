// Prints every user table of a database as read by mdb-reader, one line per row:
//   <table> TAB <value> TAB <value> ...
// Values in a form the C++ side reproduces exactly: \N null, 1/0 booleans, integers in decimal,
// other numbers as the 16 hex digits of their IEEE double bits, d:<ms since 1970> dates, x:<hex>
// binary, text escaped (\\ \t \n \r).
// usage: node dump.mjs FILE [PASSWORD]
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

function escapeText(text) {
  return text.replace(/\\/g, "\\\\").replace(/\t/g, "\\t").replace(/\n/g, "\\n").replace(/\r/g, "\\r");
}

function canonical(value) {
  if (value === null || value === undefined) return "\\N";
  if (typeof value === "boolean") return value ? "1" : "0";
  if (typeof value === "bigint") return value.toString();
  if (typeof value === "number") {
    if (Number.isInteger(value) && Math.abs(value) < 2 ** 53) return (value === 0 ? 0 : value).toString();
    const bytes = Buffer.alloc(8);
    bytes.writeDoubleBE(value);
    return bytes.toString("hex");
  }
  if (value instanceof Date) return "d:" + value.getTime();
  if (Buffer.isBuffer(value)) return "x:" + value.toString("hex");
  return escapeText(String(value));
}

const [file, password] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file), password ? { password } : {});
for (const name of reader.getTableNames().sort()) {
  const table = reader.getTable(name);
  const columns = table.getColumnNames();
  console.log("#" + name + "\t" + columns.join("\t"));
  for (const row of table.getData()) {
    console.log(name + "\t" + columns.map((column) => canonical(row[column])).join("\t"));
  }
}
