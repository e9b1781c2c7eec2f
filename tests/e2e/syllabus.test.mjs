// The syllabus tracker in the real program: the default topics, the percentage and its colour,
// ticks kept per batch, quick clicks ending with the store as the screen shows it, and a write
// the database refuses put back and reported.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { bannerText as sharedBannerText, openView, pageSettled, signIn } from "./session.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const defaultTopics = [
  "Core Architecture Overview",
  "Fundamental Operators",
  "Data Structure Objects",
  "Terminal Interface Debugging",
  "Final Practical Assessment",
];

const CREATE_TRACKER = `CREATE TABLE IF NOT EXISTS erp_syllabus_tracker (
  id INTEGER PRIMARY KEY AUTOINCREMENT, batch_id INTEGER NOT NULL, topic_name TEXT NOT NULL,
  is_completed INTEGER NOT NULL DEFAULT 0, UNIQUE(batch_id, topic_name))`;

async function seedBatches(app) {
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ('Python Basics', 'PGDCA', '3 Months', 5000)");
  const insert = "INSERT INTO batches (batch_name, course, teacher, room, start_time, end_time, days) VALUES ($1, 'Python Basics', 'Anil', 'Lab 1', '10:00', '11:00', 'Custom')";
  // Listed by name: "Alpha" is chosen first although it was made second.
  await app.sql(insert, ["Zeta Evening"]);
  await app.sql(insert, ["Alpha Morning"]);
  const rows = await app.select("SELECT id, batch_name FROM batches");
  return Object.fromEntries(rows.map((row) => [row.batch_name, row.id]));
}

async function openTracker(app) {
  await openView(app, "Syllabus Progress", "Academics");
  await app.driver.wait(until.elementLocated(By.css(".syllabus-topics button[data-topic]")), 10000);
}

async function screenState(app) {
  return app.driver.executeScript(
    `const topics = [...document.querySelectorAll(".syllabus-topics button[data-topic]")];
     return {
       topics: topics.map((topic) => topic.dataset.topic),
       completed: topics.filter((topic) => topic.dataset.completed === "true").map((topic) => topic.dataset.topic),
       percent: document.querySelector(".syllabus-percent").innerText.trim(),
       percentColour: getComputedStyle(document.querySelector(".syllabus-percent span")).color,
       bar: document.querySelector(".syllabus-bar").style.width,
       course: document.querySelector(".syllabus-course").innerText.trim(),
       batch: document.querySelector(".syllabus-tracker select[name=batch]").selectedOptions[0]?.textContent ?? "",
     };`,
  );
}

async function waitForScreen(app, predicate, what) {
  let last;
  await app.driver.wait(async () => predicate((last = await screenState(app))), 10000, what).catch((error) => {
    throw new Error(`${error.message}; screen was ${JSON.stringify(last)}`);
  });
  return last;
}

async function clickTopic(app, topic, times = 1) {
  // Several clicks in one script: they arrive before the page draws again.
  await app.driver.executeScript(
    `const [topic, times] = arguments;
     const row = [...document.querySelectorAll(".syllabus-topics button[data-topic]")].find((button) => button.dataset.topic === topic);
     for (let i = 0; i < times; i++) row.click();`,
    topic,
    times,
  );
}

async function storedTicks(app, batchId) {
  const rows = await app.select("SELECT topic_name, is_completed FROM erp_syllabus_tracker WHERE batch_id = $1 ORDER BY topic_name", [batchId]);
  return Object.fromEntries(rows.map((row) => [row.topic_name, row.is_completed]));
}

async function bannerText(app) {
  return sharedBannerText(app, ".syllabus-tracker");
}

// Chooses a batch as a user does: the driver clicks the batch's entry of the select, so that the
// select's change is the browser's own, not one a script made.
async function chooseBatch(app, batchId) {
  await app.driver.findElement(By.css(`.syllabus-tracker select[name=batch] option[value="${batchId}"]`)).click();
}

test("ticks give the percentage and its colour, are kept per batch and end stored as shown", async () => {
  const app = await launchApp();
  try {
    const ids = await seedBatches(app);
    await signIn(app);
    await openTracker(app);
    let screen = await waitForScreen(app, (state) => state.topics.length === 5, "the default topics");
    assert.deepEqual(screen.topics, defaultTopics);
    assert.equal(screen.batch, "Alpha Morning");
    assert.equal(screen.course, "Python Basics");
    assert.equal(screen.percent, "0% Completed");

    for (const topic of defaultTopics.slice(0, 3)) await clickTopic(app, topic);
    screen = await waitForScreen(app, (state) => state.completed.length === 3, "three ticked");
    assert.equal(screen.percent, "60% Completed");
    assert.equal(screen.percentColour, "rgb(3, 105, 161)");
    assert.equal(screen.bar, "60%");

    for (const topic of defaultTopics.slice(3)) await clickTopic(app, topic);
    screen = await waitForScreen(app, (state) => state.completed.length === 5, "all five ticked");
    assert.equal(screen.percent, "100% Completed");
    assert.equal(screen.percentColour, "rgb(21, 128, 61)");
    assert.equal(screen.bar, "100%");
    await app.driver.wait(async () => Object.keys(await storedTicks(app, ids["Alpha Morning"])).length === 5, 10000);

    await checkViewFits(app, "syllabus");

    // The other batch of the same course starts with nothing ticked.
    await chooseBatch(app, ids["Zeta Evening"]);
    screen = await waitForScreen(app, (state) => state.batch === "Zeta Evening" && state.topics.length === 5 && state.completed.length === 0, "the second batch");
    await clickTopic(app, "Fundamental Operators");
    await waitForScreen(app, (state) => state.percent === "20% Completed", "one tick on the second batch");

    // Two quick clicks flip twice; three flip once. The store ends as the screen shows.
    await clickTopic(app, "Data Structure Objects", 2);
    await clickTopic(app, "Final Practical Assessment", 3);
    await pageSettled(app);
    screen = await screenState(app);
    assert.deepEqual(screen.completed, ["Fundamental Operators", "Final Practical Assessment"]);
    const zeta = await storedTicks(app, ids["Zeta Evening"]);
    assert.deepEqual(zeta, { "Data Structure Objects": 0, "Final Practical Assessment": 1, "Fundamental Operators": 1 });

    // Clearing a tick stores 0 for it and lowers the share by 20.
    await chooseBatch(app, ids["Alpha Morning"]);
    await waitForScreen(app, (state) => state.batch === "Alpha Morning" && state.completed.length === 5, "the first batch again");
    await clickTopic(app, "Core Architecture Overview");
    await waitForScreen(app, (state) => state.percent === "80% Completed", "one cleared");
    await app.driver.wait(async () => (await storedTicks(app, ids["Alpha Morning"]))["Core Architecture Overview"] === 0, 10000);

    await app.driver.findElement(By.xpath("//button[normalize-space(.)='Confirm Updates']")).click();
    await app.driver.wait(async () => (await bannerText(app)) === "✅ Syllabus tracker state benchmark preserved!", 10000);
  } finally {
    await app.quit();
  }
});

test("a tick the database refuses goes back to its stored state and is reported", async () => {
  const app = await launchApp();
  try {
    await seedBatches(app);
    await app.sql(CREATE_TRACKER);
    await app.sql(
      `CREATE TRIGGER refuse_final_tick BEFORE INSERT ON erp_syllabus_tracker
       WHEN NEW.topic_name = 'Final Practical Assessment' BEGIN SELECT RAISE(ABORT, 'ticks refused'); END`,
    );
    await signIn(app);
    await openTracker(app);
    await waitForScreen(app, (state) => state.topics.length === 5, "the default topics");

    await clickTopic(app, "Core Architecture Overview");
    await clickTopic(app, "Final Practical Assessment");
    await app.driver.wait(async () => (await bannerText(app)).startsWith("❌"), 10000, "the error banner");
    const screen = await waitForScreen(app, (state) => state.completed.length === 1, "the refused tick put back");
    assert.deepEqual(screen.completed, ["Core Architecture Overview"]);
    assert.equal(screen.percent, "20% Completed");
    assert.deepEqual(await app.select("SELECT topic_name FROM erp_syllabus_tracker"), [{ topic_name: "Core Architecture Overview" }]);

    await app.driver.findElement(By.xpath("//button[normalize-space(.)='Confirm Updates']")).click();
    await app.driver.wait(async () => (await bannerText(app)) === "❌ Some syllabus updates could not be saved.", 10000, "confirm reports it");
  } finally {
    await app.quit();
  }
});

test("without batches nothing can be chosen and the course is unlinked", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openView(app, "Syllabus Progress", "Academics");
    await app.driver.wait(until.elementLocated(By.css(".syllabus-course")), 10000);
    await app.driver.wait(
      async () => app.driver.executeScript(`return document.querySelector(".syllabus-tracker").dataset.loading === "false"`),
      10000,
      "the batch list read",
    );
    const screen = await screenState(app);
    assert.equal(screen.course, "Unlinked Template");
    assert.deepEqual(screen.topics, []);
    assert.equal(screen.percent, "0% Completed");
    assert.equal((await app.driver.findElements(By.xpath("//button[normalize-space(.)='Confirm Updates']"))).length, 0);
  } finally {
    await app.quit();
  }
});

// Chooses another batch as a user does and, `delay` ms after the select's change in the same
// page, clicks a topic the way a quick hand does: whatever row of that name is on screen then
// (0: the very next task). Answers what was clicked and which batch the select showed at that
// moment, and right at the change event.
async function chooseAndClick(app, batchId, topic, delay) {
  await app.driver.executeScript(
    `const [topic, delay] = arguments;
     const select = document.querySelector(".syllabus-tracker select[name=batch]");
     window.syllabusClickAfterChoice = null;
     select.addEventListener("change", () => {
       const afterChange = select.value;
       setTimeout(() => {
         const row = [...document.querySelectorAll(".syllabus-topics button[data-topic]")].find((button) => button.dataset.topic === topic);
         if (row) row.click();
         window.syllabusClickAfterChoice = { clicked: row !== undefined, selected: select.value, afterChange };
       }, delay);
     }, { once: true });`,
    topic,
    delay,
  );
  await chooseBatch(app, batchId);
  let outcome = null;
  await app.driver.wait(async () => (outcome = await app.driver.executeScript("return window.syllabusClickAfterChoice")) !== null, 10000, "the click after the choice");
  return outcome;
}

async function waitForBatchShown(app, name) {
  let last;
  await app.driver
    .wait(
      async () => {
        last = await app.driver.executeScript(
          `const root = document.querySelector(".syllabus-tracker");
           const select = root.querySelector("select[name=batch]");
           return { loading: root.dataset.loading, value: select.value, batch: select.selectedOptions[0]?.textContent ?? "",
             topics: root.querySelectorAll(".syllabus-topics button[data-topic]").length };`,
        );
        return last.loading === "false" && last.batch === name && last.topics > 0;
      },
      10000,
      `${name} shown`,
    )
    .catch((error) => {
      throw new Error(`${error.message}; the tracker was ${JSON.stringify(last)}`);
    });
  return screenState(app);
}

async function storedCompleted(app, batchId) {
  const rows = await app.select("SELECT topic_name FROM erp_syllabus_tracker WHERE batch_id = $1 AND is_completed = 1", [batchId]);
  return rows.map((row) => row.topic_name).sort();
}

test("a click while another batch is being chosen ticks only the batch it was shown for", async () => {
  const app = await launchApp();
  try {
    const ids = await seedBatches(app);
    const names = { [ids["Alpha Morning"]]: "Alpha Morning", [ids["Zeta Evening"]]: "Zeta Evening" };
    // What each batch should hold: a click counts for the batch the select showed when it
    // landed, and for no other.
    const expected = { [ids["Alpha Morning"]]: new Set(), [ids["Zeta Evening"]]: new Set() };
    await signIn(app);
    await openTracker(app);
    await waitForBatchShown(app, "Alpha Morning");

    // A delay of -1: the click waits until the chosen batch is drawn, so it must land.
    const rounds = [0, 0, 5, 5, 20, 20, 50, 50, -1, -1].map((delay, index) => ({ delay, topic: defaultTopics[index % defaultTopics.length] }));
    let shownId = ids["Alpha Morning"];
    for (const { delay, topic } of rounds) {
      const targetId = shownId === ids["Alpha Morning"] ? ids["Zeta Evening"] : ids["Alpha Morning"];
      let outcome;
      if (delay >= 0) {
        outcome = await chooseAndClick(app, targetId, topic, delay);
      } else {
        await chooseBatch(app, targetId);
        await waitForBatchShown(app, names[targetId]);
        await clickTopic(app, topic);
        outcome = { clicked: true, selected: String(targetId) };
      }
      assert.equal(outcome.selected, String(targetId), `the batch chosen at ${delay} ms: ${JSON.stringify(outcome)}`);
      if (outcome.clicked) {
        const ticks = expected[targetId];
        if (ticks.has(topic)) ticks.delete(topic);
        else ticks.add(topic);
      }
      shownId = targetId;
      const screen = await waitForBatchShown(app, names[targetId]);
      assert.deepEqual(screen.completed.slice().sort(), [...expected[targetId]].sort(), `screen of ${names[targetId]} after a click at ${delay} ms`);
    }

    // Every write has answered once the confirmation shows.
    await app.driver.findElement(By.xpath("//button[normalize-space(.)='Confirm Updates']")).click();
    await app.driver.wait(async () => (await bannerText(app)) === "✅ Syllabus tracker state benchmark preserved!", 10000);
    for (const id of [ids["Alpha Morning"], ids["Zeta Evening"]]) {
      const stored = await storedCompleted(app, id);
      assert.deepEqual(stored, [...expected[id]].sort(), `stored ticks of ${names[id]}`);
      await chooseBatch(app, id);
      const screen = await waitForBatchShown(app, names[id]);
      assert.deepEqual(screen.completed.slice().sort(), stored, `${names[id]} chosen again shows its stored ticks`);
    }
    // The rounds that waited for the drawing did tick: the check above is not of empty sets only.
    assert.ok(expected[ids["Alpha Morning"]].size + expected[ids["Zeta Evening"]].size > 0);
  } finally {
    await app.quit();
  }
});

// Arms a click on `topic` for the moment the tracker next draws a batch's topics: a mutation
// observer, whose answer runs right after the drawing and before anything else the page has
// queued, clicks the row as soon as it appears. Answers whether the click was made.
async function armClickOnDraw(app, topic) {
  await app.driver.executeScript(
    `const topic = arguments[0];
     window.syllabusClickOnDraw = null;
     const list = document.querySelector(".syllabus-tracker");
     const observer = new MutationObserver(() => {
       const row = [...list.querySelectorAll(".syllabus-topics button[data-topic]")].find((button) => button.dataset.topic === topic);
       if (!row) return;
       observer.disconnect();
       window.syllabusClickOnDraw = { before: row.dataset.completed === "true" };
       row.click();
     });
     observer.observe(list, { childList: true, subtree: true });`,
    topic,
  );
}

test("a click the moment a batch's ticks are drawn flips that tick of that batch", async () => {
  const app = await launchApp();
  try {
    const ids = await seedBatches(app);
    const names = { [ids["Alpha Morning"]]: "Alpha Morning", [ids["Zeta Evening"]]: "Zeta Evening" };
    // Alpha starts with every topic ticked, Zeta with none: a click that took its direction from
    // the batch shown before would store the other batch's state, not the flip.
    await app.sql(CREATE_TRACKER);
    for (const topic of defaultTopics) {
      await app.sql("INSERT INTO erp_syllabus_tracker (batch_id, topic_name, is_completed) VALUES ($1, $2, 1)", [ids["Alpha Morning"], topic]);
    }
    const expected = { [ids["Alpha Morning"]]: new Set(defaultTopics), [ids["Zeta Evening"]]: new Set() };
    await signIn(app);
    await openTracker(app);
    await waitForBatchShown(app, "Alpha Morning");

    let shownId = ids["Alpha Morning"];
    for (let round = 0; round < 20; round++) {
      const targetId = shownId === ids["Alpha Morning"] ? ids["Zeta Evening"] : ids["Alpha Morning"];
      const topic = defaultTopics[round % defaultTopics.length];
      await armClickOnDraw(app, topic);
      await chooseBatch(app, targetId);
      const click = await app.driver.wait(async () => app.driver.executeScript("return window.syllabusClickOnDraw"), 10000, `the click of round ${round + 1}`);
      const ticks = expected[targetId];
      assert.equal(click.before, ticks.has(topic), `round ${round + 1}: ${names[targetId]}'s "${topic}" as drawn`);
      if (ticks.has(topic)) ticks.delete(topic);
      else ticks.add(topic);
      shownId = targetId;
      await pageSettled(app);
      const screen = await screenState(app);
      assert.equal(screen.batch, names[targetId]);
      assert.deepEqual(screen.completed.slice().sort(), [...ticks].sort(), `round ${round + 1}: the screen of ${names[targetId]}`);
      assert.deepEqual(await storedCompleted(app, targetId), [...ticks].sort(), `round ${round + 1}: the store of ${names[targetId]}`);
    }
  } finally {
    await app.quit();
  }
});
