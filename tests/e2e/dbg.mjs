import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { openView, signIn } from "./session.mjs";
const app = await launchApp();
const d = app.driver;
try {
  await signIn(app);
  console.log("rect0", JSON.stringify(await d.manage().window().getRect()), await d.executeScript("return [innerWidth, innerHeight]"));
  const section = await d.findElement(By.css('.nav-section[data-section="Administration"]'));
  await section.findElement(By.css(".nav-section-header")).click();
  await new Promise(r => setTimeout(r, 500));
  await app.screenshot("dbg-menu");
  const entry = await d.findElement(By.xpath("//nav//button[normalize-space(.)='Setup Courses']"));
  console.log("entry", JSON.stringify(await entry.getRect()), await entry.isDisplayed());
  console.log(await d.executeScript("const m=document.querySelector('.sidebar-menu'); return [m.scrollHeight, m.clientHeight, getComputedStyle(m).overflowY, document.querySelector('.sidebar').getBoundingClientRect().height]"));
  await d.executeScript("arguments[0].scrollIntoView({block:'center'})", entry);
  await new Promise(r => setTimeout(r, 300));
  console.log("after scroll", JSON.stringify(await entry.getRect()));
  console.log(await d.executeScript("const r=arguments[0].getBoundingClientRect(); const e=document.elementFromPoint(r.x+r.width/2, r.y+r.height/2); return [r.y, e && e.tagName + '.' + e.className, e === arguments[0] || arguments[0].contains(e)]", entry));
  await entry.click();
  await new Promise(r => setTimeout(r, 500));
  const e = await d.findElement(By.xpath("//nav//button[normalize-space(.)='Dashboard']"));
  console.log("dash rect", JSON.stringify(await e.getRect()), await e.isDisplayed());
  await d.manage().window().setRect({ width: 1280, height: 800 });
  await new Promise(r => setTimeout(r, 500));
  await d.manage().window().setRect({ width: 800, height: 600 });
  await new Promise(r => setTimeout(r, 800));
  console.log("rect1", JSON.stringify(await d.manage().window().getRect()), await d.executeScript("return [innerWidth, innerHeight]"));
  console.log("dash rect", JSON.stringify(await e.getRect()), await e.isDisplayed());
  await app.screenshot("dbg-after");
  try { await e.click(); console.log("clicked"); } catch (err) { console.log("click failed", err.name); }
} finally { await app.quit(); }
