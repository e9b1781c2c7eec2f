// The web view's own guards and settings in the real program: where the window may go, what
// the page's content security policy lets run, what a page script can read of
// the clipboard, the language date fields follow, new-window links from frames, and emoji.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { launchApp, programProcesses } from "./harness.mjs";
import { framesDrawn, pageSettled } from "./session.mjs";

let app;
let server;
let serverUrl;
const served = [];

function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

before(async () => {
  // A loopback web server standing in for any address outside the page: it records every
  // request, so a test can tell that nothing was fetched from it.
  server = createServer((request, response) => {
    served.push(request.url);
    const script = request.url.endsWith(".js");
    response.writeHead(200, { "Content-Type": script ? "text/javascript" : "text/html" });
    response.end(script ? "window.remoteScriptRan = true;" : "<p id='remote'>remote page</p>");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  serverUrl = `http://127.0.0.1:${server.address().port}`;
  app = await launchApp();
});

after(async () => {
  if (app) await app.quit();
  server?.close();
});

const openedLinks = () => {
  const file = join(app.paths.testState, "opened-links.txt");
  return existsSync(file) ? readFileSync(file, "utf8").trim().split("\n") : [];
};

test("a script sending the window to a web address leaves it on the page and hands nothing over", async () => {
  const address = `${serverUrl}/elsewhere.html?from=location`;
  const before = openedLinks().length;
  await app.driver.executeScript(`window.__stillHere = true; window.location.href = arguments[0];`, address);
  // Other schemes go nowhere at all.
  await app.driver.executeScript(`window.location.href = "file:///etc/hostname";`);
  await pageSettled(app);
  assert.equal(await app.driver.executeScript("return window.location.origin"), "qvx://localhost");
  assert.equal(await app.driver.executeScript("return window.__stillHere === true"), true, "the page was not reloaded");
  assert.deepEqual(served, [], "the window fetched nothing from the web address");
  assert.deepEqual(openedLinks().slice(before), [], "a script's navigation opened the browser");
});

test("only the user opens the browser: a script's clicks and navigations open nothing, each real click one address", async () => {
  const before = openedLinks().length;
  const opened = () => openedLinks().slice(before);
  await app.driver.executeScript(
    `const [server] = arguments;
     const probe = document.createElement("div");
     probe.id = "gesture-probe";
     probe.style.cssText = "position:fixed;top:0;left:0;z-index:100000;background:#fff";
     const link = (id, href, target) => {
       const anchor = document.createElement("a");
       anchor.id = id; anchor.href = href; anchor.textContent = id + " ";
       if (target) anchor.target = target;
       probe.append(anchor);
       return anchor;
     };
     link("same-window", server + "/same-window.html");
     link("new-window", "https://wa.me/919876543210?text=%E0%A4%B6%E0%A5%81%E0%A4%B2%E0%A5%8D%E0%A4%95", "_blank");
     const burst = document.createElement("button");
     burst.id = "burst";
     burst.textContent = "burst";
     // One click of the user's, and the script makes 25 windows and clicks of its own of it.
     burst.onclick = () => {
       for (let i = 0; i < 10; i++) window.open("https://example.org/burst-open-" + i, "_blank");
       for (let i = 0; i < 10; i++) link("burst-link-" + i, "https://example.org/burst-link-" + i, "_blank").click();
       for (let i = 0; i < 5; i++) window.location.href = server + "/burst-location-" + i;
     };
     probe.append(burst);
     document.body.prepend(probe);`,
    serverUrl,
  );

  // 25 synthetic clicks of each kind, window.open and navigations, none of them the user's.
  await app.driver.executeScript(
    `const [server] = arguments;
     for (let i = 0; i < 25; i++) {
       document.getElementById("same-window").click();
       document.getElementById("new-window").click();
       document.getElementById("new-window").dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
       document.getElementById("same-window").dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
       window.open("https://example.org/scripted-open-" + i, "_blank");
     }
     setTimeout(() => window.open("https://example.org/later-open", "_blank"), 0);
     setTimeout(() => { window.location.href = server + "/later-location"; }, 0);`,
    serverUrl,
  );
  // The page's scripts cannot tell the host of an input that was not there: the channel the
  // document reports inputs on is out of their reach.
  const forged = await app.driver.executeScript(`
    try {
      window.webkit.messageHandlers.input.postMessage(0);
      return "sent";
    } catch (error) {
      return "unreachable";
    }`);
  assert.equal(forged, "unreachable");
  await app.driver.executeScript(`window.open("https://example.org/after-forging", "_blank");`);
  await sleep(800);
  assert.deepEqual(opened(), [], "a script opened the browser");
  assert.deepEqual(served, [], "the window fetched from the web address");

  // A real click on a link into a new window: its address, once.
  const chat = "https://wa.me/919876543210?text=%E0%A4%B6%E0%A5%81%E0%A4%B2%E0%A5%8D%E0%A4%95";
  await app.driver.findElement(By.id("new-window")).click();
  await app.driver.wait(async () => opened().length >= 1, 5000, "the real click opened nothing");
  // One real click whose handler makes 25 windows and navigations: the first goes, no other.
  await app.driver.findElement(By.id("burst")).click();
  await app.driver.wait(async () => opened().length >= 2, 5000, "the click on the button opened nothing");
  // A real click on a link in the same window hands its address over too, and the window stays.
  await app.driver.findElement(By.id("same-window")).click();
  await app.driver.wait(async () => opened().length >= 3, 5000, "the same-window link opened nothing");
  // And a key of the user's on a focused link.
  await app.driver.findElement(By.id("new-window")).sendKeys(Key.ENTER);
  await app.driver.wait(async () => opened().length >= 4, 5000, "the key opened nothing");
  await sleep(500);
  assert.deepEqual(opened(), [chat, "https://example.org/burst-open-0", `${serverUrl}/same-window.html`, chat]);
  assert.deepEqual(served, [], "the window fetched from the web address");
  assert.equal(await app.driver.executeScript("return window.location.origin"), "qvx://localhost");
  await app.driver.executeScript("document.getElementById('gesture-probe').remove()");
});

test("a file made for a frame downloads nothing, while the page's own download link saves its file", async () => {
  const downloads = join(app.paths.testState, "downloads");
  const saved = () => (existsSync(downloads) ? readdirSync(downloads).filter((name) => !name.endsWith(".wkdownload")).sort() : []);
  const before = saved();
  await app.driver.executeScript(`
    const frames = document.createElement("div");
    frames.id = "frame-files";
    const frame = (setUp) => { const f = document.createElement("iframe"); f.style.cssText = "width:200px;height:60px"; setUp(f); frames.append(f); return f; };
    document.body.prepend(frames);
    frame((f) => { f.src = "data:text/plain,made%20for%20a%20frame"; });
    frame((f) => { f.src = "data:application/pdf;base64,JVBERi0xLjQK"; });
    frame((f) => { f.src = URL.createObjectURL(new Blob(["%PDF-1.4"], { type: "application/pdf" })); });
    frame((f) => { f.src = URL.createObjectURL(new Blob(["x"], { type: "application/octet-stream" })); });
    // A frame navigated by the page's script, and download links clicked inside frames.
    frame(() => {}).contentWindow.location.href = "data:application/octet-stream,navigated";
    const inner = frame(() => {});
    inner.contentDocument.body.innerHTML = '<a id="frame-download" download="frame.txt" href="data:text/plain,frame">save</a>';
    inner.contentDocument.getElementById("frame-download").click();
    const blobLink = inner.contentDocument.createElement("a");
    blobLink.download = "frame-blob.txt";
    blobLink.href = URL.createObjectURL(new Blob(["frame blob"]));
    inner.contentDocument.body.append(blobLink);
    blobLink.click();
    inner.id = "frame-with-link";`);
  // The user's own click on a download link inside a frame saves nothing either.
  await app.driver.switchTo().frame(await app.driver.findElement(By.id("frame-with-link")));
  await app.driver.findElement(By.id("frame-download")).click();
  await app.driver.switchTo().defaultContent();

  // The page's own way of saving a document it made: a download link in its document that
  // its script clicks, as the identity card's PDF is saved.
  await app.driver.executeScript(`
    const link = document.createElement("a");
    link.download = "page-made.txt";
    link.href = URL.createObjectURL(new Blob(["made by the page"]));
    document.body.append(link);
    link.click();
    link.remove();`);
  await app.driver.wait(() => saved().includes("page-made.txt"), 10000, "the page's own download was not saved");
  await sleep(800);
  assert.deepEqual(saved().filter((name) => !before.includes(name)), ["page-made.txt"]);
  assert.equal(readFileSync(join(downloads, "page-made.txt"), "utf8"), "made by the page");
  assert.equal(await app.driver.executeScript("return window.location.origin"), "qvx://localhost");
  await app.driver.executeScript("document.getElementById('frame-files').remove()");
});

test("the page's policy blocks scripts from elsewhere and inline scripts", async () => {
  const outcome = await app.driver.executeAsyncScript(
    `const [source, done] = arguments;
     const violations = [];
     document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
     const remote = document.createElement("script");
     remote.src = source;
     const loaded = new Promise((settle) => {
       remote.onload = () => settle("loaded");
       remote.onerror = () => settle("blocked");
     });
     document.head.appendChild(remote);
     const inline = document.createElement("script");
     inline.textContent = "window.inlineScriptRan = true;";
     document.head.appendChild(inline);
     loaded.then(async (remoteOutcome) => {
       await new Promise((later) => setTimeout(later, 200));
       done({
         remoteOutcome,
         remoteRan: window.remoteScriptRan === true,
         inlineRan: window.inlineScriptRan === true,
         violations,
         bridge: typeof window.hostBridge,
       });
     });`,
    `${serverUrl}/remote.js`,
  );
  assert.equal(outcome.remoteOutcome, "blocked");
  assert.equal(outcome.remoteRan, false);
  assert.equal(outcome.inlineRan, false);
  assert.ok(outcome.violations.filter((directive) => directive.startsWith("script-src")).length >= 2, outcome.violations.join());
  assert.ok(!served.includes("/remote.js"), "the remote script was never requested");
  assert.equal(outcome.bridge, "object");
});

test("no script reads the clipboard, while writing after a click still works", async () => {
  await app.driver.executeScript(`
    const button = document.createElement("button");
    button.id = "copy-probe";
    button.textContent = "copy";
    button.onclick = () => navigator.clipboard.writeText("copied by a click").then(
      () => (button.dataset.copied = "yes"), () => (button.dataset.copied = "no"));
    document.body.prepend(button);`);
  await app.driver.findElement(By.id("copy-probe")).click();
  await app.driver.wait(
    async () => (await app.driver.executeScript("return document.getElementById('copy-probe').dataset.copied")) !== undefined,
    3000,
  );
  assert.equal(await app.driver.executeScript("return document.getElementById('copy-probe').dataset.copied"), "yes");

  const read = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    const pasted = document.execCommand("paste");
    navigator.clipboard.readText().then((text) => done({ text, pasted }), (error) => done({ refused: error.name, pasted }));`);
  assert.equal(read.text, undefined, `a script read ${read.text}`);
  assert.equal(read.pasted, false);

  // The user's own paste still gets what the click copied.
  await app.driver.executeScript(`const area = document.createElement("textarea"); area.id = "paste-probe";
    document.body.prepend(area);`);
  const area = await app.driver.findElement(By.id("paste-probe"));
  await area.click();
  await area.sendKeys(Key.chord(Key.CONTROL, "v"));
  await app.driver.wait(async () => app.driver.executeScript("return document.getElementById('paste-probe').value !== ''"), 5000).catch(() => {});
  assert.equal(await app.driver.executeScript("return document.getElementById('paste-probe').value"), "copied by a click");
  await app.driver.executeScript("document.getElementById('paste-probe').remove(); document.getElementById('copy-probe').remove();");
});

test("date fields read day first", async () => {
  await app.driver.executeScript(`const field = document.createElement("input"); field.type = "date"; field.id = "date-probe";
    field.value = "2026-01-05"; field.style.cssText = "font-size:30px"; document.body.prepend(field);`);
  await app.screenshot("date-field-day-first");
  const field = await app.driver.findElement(By.id("date-probe"));
  await field.click();
  // The field's first part takes what is typed first: day first, 07 makes 7 January; month
  // first it would make 5 July.
  await field.sendKeys(Key.HOME, "07");
  assert.equal(await app.driver.executeScript("return document.getElementById('date-probe').value"), "2026-01-07");
  assert.equal(await app.driver.executeScript("return navigator.language"), "en-IN");
  await app.driver.executeScript("document.getElementById('date-probe').remove()");
});

test("new-window links are honoured from the page's own document only, not from a frame", async () => {
  const before = openedLinks().length;
  await app.driver.executeScript(`
    const frame = document.createElement("iframe");
    frame.id = "frame-probe";
    frame.srcdoc = '<a id="frame-link" target="_blank" href="https://example.org/from-a-frame">frame link</a>' +
      '<button id="frame-open" onclick="window.open(\\'https://example.org/from-a-frame-open\\')">open</button>';
    frame.style.cssText = "width:300px;height:100px";
    document.body.prepend(frame);
    const anchor = document.createElement("a");
    anchor.id = "top-link"; anchor.target = "_blank"; anchor.href = "https://example.org/from-the-page";
    anchor.textContent = "page link";
    document.body.prepend(anchor);`);
  await app.driver.switchTo().frame(await app.driver.findElement(By.id("frame-probe")));
  await app.driver.findElement(By.id("frame-link")).click();
  await app.driver.findElement(By.id("frame-open")).click();
  await app.driver.switchTo().defaultContent();
  await app.driver.findElement(By.id("top-link")).click();
  await app.driver.wait(async () => openedLinks().includes("https://example.org/from-the-page"), 5000);
  await pageSettled(app);
  assert.deepEqual(openedLinks().slice(before), ["https://example.org/from-the-page"]);
  await app.driver.executeScript("document.getElementById('frame-probe').remove(); document.getElementById('top-link').remove();");
});

test("emoji are drawn in colour", async () => {
  // Drawn in black: a colour emoji font paints its own colours, a plain fallback only black.
  const colourful = await app.driver.executeScript(`
    const canvas = document.createElement("canvas");
    canvas.width = 200; canvas.height = 60;
    const context = canvas.getContext("2d");
    context.fillStyle = "#000";
    context.font = "40px sans-serif";
    context.fillText("⛔✅🎉📢", 4, 46);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let coloured = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b, a] = [pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]];
      if (a > 128 && Math.max(r, g, b) - Math.min(r, g, b) > 60) coloured++;
    }
    return coloured;`);
  assert.ok(colourful > 500, `only ${colourful} coloured pixels`);
  await app.driver.executeScript(`const line = document.createElement("div"); line.id = "emoji-probe";
    line.style.cssText = "position:fixed;top:10px;left:10px;font-size:48px;background:#fff;z-index:100000;padding:8px";
    line.textContent = "⛔ ✅ 🎉 📢 Emoji"; document.body.appendChild(line);`);
  await framesDrawn(app);
  await app.screenshot("emoji-in-colour");
  await app.driver.executeScript("document.getElementById('emoji-probe').remove()");
});

test("the web process runs inside WebKit's sandbox", async () => {
  const { program, processes } = programProcesses(app);
  assert.ok(program, "the program's process was not found");
  const sandboxed = processes.filter(
    ({ ppid, args }) => ppid === program.pid && /^\S*bwrap .*WebKitWebProcess/.test(args),
  );
  assert.equal(sandboxed.length, 1, processes.filter(({ ppid }) => ppid === program.pid).map(({ args }) => args).join("\n"));
  assert.ok(!processes.some(({ ppid, args }) => ppid === program.pid && /^\S*WebKitWebProcess/.test(args)));
});
