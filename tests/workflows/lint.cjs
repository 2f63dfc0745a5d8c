// Lints the forge's workflows with actionlint (built to WebAssembly) and fails on any
// finding. It first lints a workflow with known faults and fails unless the linter finds
// each of them, so that a linter that finds nothing cannot pass the real ones.
// Usage: node lint.cjs MODULES FAULTY WORKFLOW...
"use strict";
const fs = require("node:fs");
const path = require("node:path");

// What the faulty workflow must be found to hold, by the kind actionlint gives.
const expectedKinds = ["events", "job-needs", "expression"];

async function main() {
  const [modules, faulty, ...workflows] = process.argv.slice(2);
  if (!modules || !faulty || workflows.length === 0) {
    console.error("usage: node lint.cjs MODULES FAULTY WORKFLOW...");
    return 2;
  }
  const { createLinter } = require(path.join(modules, "actionlint"));
  const lint = await createLinter();
  const run = (file) => lint(fs.readFileSync(file, "utf8"), file);

  const foundKinds = new Set(run(faulty).map((finding) => finding.kind));
  const missed = expectedKinds.filter((kind) => !foundKinds.has(kind));
  if (missed.length > 0) {
    console.error(`the linter missed the faults of kind ${missed.join(", ")} in ${faulty}`);
    return 1;
  }

  let findings = 0;
  for (const file of workflows) {
    for (const f of run(file)) {
      console.error(`${f.file}:${f.line}:${f.column}: ${f.message} [${f.kind}]`);
      ++findings;
    }
  }
  console.log(`${workflows.length} workflows linted, ${findings} findings`);
  return findings === 0 ? 0 : 1;
}

main().then(
  (status) => process.exit(status),
  (error) => {
    console.error(error);
    process.exit(1);
  },
);
