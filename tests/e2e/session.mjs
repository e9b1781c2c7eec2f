// Signs in through the real sign-in screen, as the tests' first-run administrator unless told
// otherwise (the test build's password is "test-admin-pass").

import { By, until } from "selenium-webdriver";

export async function signIn(app, username = "admin", password = "test-admin-pass") {
  const { driver } = app;
  const user = await driver.wait(until.elementLocated(By.id("login-username")), 15000);
  await user.sendKeys(username);
  await driver.findElement(By.id("login-password")).sendKeys(password);
  await driver.findElement(By.css("form.login-form button[type=submit]")).click();
  await driver.wait(until.elementLocated(By.css(".app-container .sidebar")), 15000, "sign-in did not reach the shell");
}
