// The sign-in accounts view in the real program: accounts saved by user name and replacing
// each other, the administrator's lock, the refusal to leave no Admin, the first-run account,
// and a page that never holds a password or its stored form.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { logout, openView, setValue, signIn, trySignIn, waitForBanner as waitForSharedBanner, waitForDialog } from "./session.mjs";

const SAVED = "✅ User credential profile synchronized successfully!";
const LAST_ADMIN = "⛔ At least one account must keep the role Admin: this change would leave nobody able to manage accounts and backups.";
const ROOT_LOCK = "⛔ Core Security Blockade: The primary database root account configuration cannot be dropped.";
const INVALID = "⛔ Invalid system handle or secure pass token credentials.";

async function openAccounts(app) {
  await openView(app, "User Accounts", "Administration");
  await app.driver.wait(until.elementLocated(By.css(".account-registry")), 10000);
}

async function registryRows(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".account-registry tbody tr")].map((row) =>
       [...row.querySelectorAll("td")].slice(0, 3).map((cell) => cell.innerText.trim()));`,
  );
}

async function waitForRows(app, predicate, what) {
  let last;
  await app.driver.wait(async () => predicate((last = await registryRows(app))), 10000, what).catch((error) => {
    throw new Error(`${error.message}; rows were ${JSON.stringify(last)}`);
  });
  return last;
}

async function waitForBanner(app, expected) {
  await waitForSharedBanner(app, ".user-accounts", expected);
}

async function saveAccount(app, { staffName, role, username, password }) {
  const form = await app.driver.findElement(By.css(".user-accounts form"));
  for (const [name, value] of [["staff_name", staffName], ["username", username], ["password", password]]) {
    const field = await form.findElement(By.name(name));
    await field.clear();
    await field.sendKeys(value);
  }
  await setValue(app, await form.findElement(By.name("role")), role);
  await form.findElement(By.css("button[type=submit]")).click();
}

async function revokeButton(app, username) {
  return app.driver.findElement(By.css(`.account-registry tr[data-username="${username}"] button`));
}

async function accountsInDatabase(app) {
  return app.select("SELECT username, staff_name, role FROM erp_users ORDER BY username");
}

test("a user name is stored trimmed and lower-cased, and saving it again replaces the password", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openAccounts(app);
    await waitForRows(app, (rows) => rows.length === 1 && rows[0][0] === "@admin", "the administrator listed");
    const roles = await app.driver.executeScript(
      `return [...document.querySelectorAll('.user-accounts select[name=role] option')].map((o) => [o.value, o.textContent]);`,
    );
    assert.deepEqual(roles, [
      ["Admin", "Admin Privilege Level"],
      ["Teacher", "Teacher Privilege Level"],
      ["Receptionist", "Receptionist Privilege Level"],
      ["Accountant", "Accountant Privilege Level"],
    ]);

    await saveAccount(app, { staffName: " Bob Builder ", role: "Teacher", username: "  Bob ", password: " first-pw " });
    await waitForBanner(app, SAVED);
    await waitForRows(app, (rows) => rows.length === 2, "bob listed");
    assert.deepEqual(await accountsInDatabase(app), [
      { username: "admin", staff_name: "System Director", role: "Admin" },
      { username: "bob", staff_name: "Bob Builder", role: "Teacher" },
    ]);
    const form = await app.driver.findElement(By.css(".user-accounts form"));
    for (const name of ["staff_name", "username", "password"]) assert.equal(await form.findElement(By.name(name)).getAttribute("value"), "", name);
    assert.equal(await form.findElement(By.name("role")).getAttribute("value"), "Teacher");

    await saveAccount(app, { staffName: "Robert B", role: "Receptionist", username: "BOB", password: "second-pw" });
    await waitForBanner(app, SAVED);
    const rows = await waitForRows(app, (list) => list.some((row) => row[1] === "Robert B"), "bob replaced");
    assert.deepEqual(rows, [
      ["@admin", "System Director", "Admin"],
      ["@bob", "Robert B", "Receptionist"],
    ]);
    const [{ id: bobId, password: stored }] = await app.select("SELECT id, password FROM erp_users WHERE username = 'bob'");
    assert.match(stored, /^pbkdf2-sha256\$/);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM erp_users"))[0].n, 2);

    // Neither a password nor a stored form is anywhere in the page.
    const page = await app.driver.executeScript("return document.documentElement.outerHTML");
    for (const secret of ["second-pw", "first-pw", "pbkdf2", stored.split("$")[3]]) assert.equal(page.includes(secret), false, secret);

    await checkViewFits(app, "user-accounts");

    await logout(app);
    assert.equal(await trySignIn(app, "bob", "first-pw"), INVALID);
    assert.equal(await trySignIn(app, "bob", "second-pw"), "shell");
    assert.equal((await app.select("SELECT id FROM erp_users WHERE username = 'bob'"))[0].id, bobId);
  } finally {
    await app.quit();
  }
});

test("the administrator's row is locked and no change may leave the table without an Admin", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openAccounts(app);
    await waitForRows(app, (rows) => rows.length === 1 && rows[0][0] === "@admin", "the administrator listed");
    const lock = await revokeButton(app, "admin");
    assert.equal(await lock.getAttribute("title"), "Root Lock");
    assert.equal(await lock.isEnabled(), false);

    // Demoting the only Admin is refused on the page.
    await saveAccount(app, { staffName: "System Director", role: "Teacher", username: "admin", password: "new-pw" });
    await waitForBanner(app, LAST_ADMIN);
    assert.deepEqual(await accountsInDatabase(app), [{ username: "admin", staff_name: "System Director", role: "Admin" }]);

    // With a second Admin, "admin" may become a Teacher; the second Admin then cannot be revoked.
    await saveAccount(app, { staffName: "Meera Shah", role: "Admin", username: "meera", password: "meera-pw" });
    await waitForBanner(app, SAVED);
    await saveAccount(app, { staffName: "System Director", role: "Teacher", username: "admin", password: "new-pw" });
    await waitForBanner(app, SAVED);
    await waitForRows(app, (rows) => rows.some((row) => row[0] === "@admin" && row[2] === "Teacher"), "admin a Teacher");
    let asked = app.dialogs.requests().length;
    app.dialogs.queue("Ok");
    await (await revokeButton(app, "meera")).click();
    assert.equal((await waitForDialog(app, asked + 1)).message, LAST_ADMIN);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM erp_users WHERE username = 'meera'"))[0].n, 1);

    // The statements refuse too when the list is out of date: another desk demoted meera and
    // gave the name "admin" to a row this page still shows as "sam".
    await saveAccount(app, { staffName: "System Director", role: "Admin", username: "admin", password: "new-pw" });
    await waitForBanner(app, SAVED);
    await saveAccount(app, { staffName: "Sam", role: "Teacher", username: "sam", password: "sam-pw" });
    await waitForBanner(app, SAVED);
    await waitForRows(app, (rows) => rows.length === 3 && rows[0][2] === "Admin" && rows[1][2] === "Admin", "two Admins and sam");
    await app.sql("UPDATE erp_users SET role = 'Teacher' WHERE username = 'meera'");
    await saveAccount(app, { staffName: "System Director", role: "Accountant", username: "admin", password: "other-pw" });
    await waitForBanner(app, LAST_ADMIN);
    assert.equal((await app.select("SELECT role FROM erp_users WHERE username = 'admin'"))[0].role, "Admin");

    await app.sql("UPDATE erp_users SET username = 'root-old' WHERE username = 'admin'");
    await app.sql("UPDATE erp_users SET username = 'admin' WHERE username = 'sam'");
    asked = app.dialogs.requests().length;
    await (await revokeButton(app, "sam")).click();
    assert.match((await waitForDialog(app, asked + 1)).message, /key terminal \[sam\]\?$/);
    app.dialogs.queue("Ok");
    app.dialogs.queue("Ok");
    assert.equal((await waitForDialog(app, asked + 2)).message, ROOT_LOCK);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM erp_users WHERE username = 'admin'"))[0].n, 1);
  } finally {
    await app.quit();
  }
});

test("an emptied account table gets the administrator again, stored hashed, and revoking asks first", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await app.sql("DELETE FROM erp_users");
    await openAccounts(app);
    await waitForRows(app, (rows) => rows.length === 1 && rows[0][0] === "@admin", "the administrator seeded");
    const [admin] = await app.select("SELECT username, password, staff_name, role FROM erp_users");
    assert.equal(admin.staff_name, "System Director");
    assert.equal(admin.role, "Admin");
    assert.match(admin.password, /^pbkdf2-sha256\$/);

    await saveAccount(app, { staffName: "Temp", role: "Accountant", username: "temp", password: "temp-pw" });
    await waitForBanner(app, SAVED);
    await waitForRows(app, (rows) => rows.length === 2, "temp listed");
    const asked = app.dialogs.requests().length;
    await (await revokeButton(app, "temp")).click();
    await waitForDialog(app, asked + 1);
    app.dialogs.queue("Cancel");
    await new Promise((done) => setTimeout(done, 600));
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM erp_users")).at(0).n, 2);
    await (await revokeButton(app, "temp")).click();
    await waitForDialog(app, asked + 2);
    app.dialogs.queue("Ok");
    await waitForRows(app, (rows) => rows.length === 1, "temp revoked");

    await logout(app);
    assert.equal(await trySignIn(app, "admin", "test-admin-pass"), "shell");
  } finally {
    await app.quit();
  }
});
