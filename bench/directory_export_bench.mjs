// Measures the directory's CSV export in the real web view: for a database of N students with
// two payments each, the time from the save dialog's answer to the file written and the
// success message shown, and the file's size. Prints figures; asserts nothing.
//
//   node bench/directory_export_bench.mjs [students ...]     (default: 2000 10000 50000)
//
// Needs the test executable (QVX_BUILD_DIR, default build/test). Every size gets a fresh data folder.

import { statSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp } from "../tests/e2e/harness.mjs";
import { dialogSteps, openView, signIn } from "../tests/e2e/session.mjs";

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (sizes.length === 0) sizes.push(2000, 10000, 50000);
const rounds = 3;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function seed(app, count) {
  await app.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, sync_status)
     SELECT 'Student, "Number" ' || i, '+91 98765 ' || (10000 + i % 90000), 'Course ' || (i % 12), '2024-03-05', 12000.5, 'synced' FROM n`,
    [count],
  );
  await app.sql(
    `INSERT INTO fees (student_id, amount, payment_mode, payment_date)
     SELECT id, 2500, 'Cash', '2024-04-01T10:00:00Z' FROM students UNION ALL
     SELECT id, 1999.25, 'UPI', '2024-05-01T10:00:00Z' FROM students`,
  );
}

for (const count of sizes) {
  const app = await launchApp();
  try {
    await signIn(app);
    await seed(app, count);
    await openView(app, "Student Directory");
    await app.driver.wait(async () => Number(await app.driver.findElement(By.css(".directory__table")).getAttribute("data-row-count")) === count, 60000);
    const times = [];
    let size = 0;
    for (let round = 0; round < rounds; round++) {
      const file = join(app.paths.home, `export-${round}.csv`);
      const dialogs = dialogSteps(app);
      await app.driver.findElement(By.id("directory-export")).click();
      await dialogs.waiting("save");
      const started = performance.now();
      await dialogs.next("save", file);
      await dialogs.waiting("message");
      times.push(performance.now() - started);
      await dialogs.next("message", "Ok");
      size = statSync(file).size;
    }
    console.log(`${count} students: export ${median(times).toFixed(0)} ms (median of ${rounds}), file ${(size / 1e6).toFixed(2)} MB`);
  } finally {
    await app.quit();
  }
}
