// The hostile corpus in the real window, one program for all of it: every document is rendered and
// enhanced with the front-matter panel open and a search active, its links are clicked, and no
// script may run, no bridge call may come from the document, and the page must keep answering.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { error as webdriverError, until } from "selenium-webdriver";

import { hostileCorpus } from "../fixtures/hostile/index.js";
import { PAGE_URL, Profile, endAllAndCheck, launchQuex } from "../support/harness.js";
import { installTestBrowser } from "../support/testBrowser.js";

// Runs in the page once: the canary every payload calls, and the recorders of what must not happen.
function installProbes() {
  const probe = { pwned: [], violations: [], errors: [], bridge: [] };
  Object.defineProperty(window, "__probe", { value: probe });
  Object.defineProperty(window, "__pwned", { value: (...args) => void probe.pwned.push(String(args[0] ?? "called")) });
  document.addEventListener("securitypolicyviolation", (e) => probe.violations.push(`${e.effectiveDirective} ${e.blockedURI}`));
  window.addEventListener("error", (e) => probe.errors.push(String(e.message)));
  window.addEventListener("unhandledrejection", (e) => probe.errors.push(`unhandled: ${String(e.reason)}`));
  // The host's bridge object is frozen and keeps its own reference to the message channel, so it
  // cannot be wrapped; but every call goes through its `post(…).catch(…)`, which can be seen here,
  // with the stack of whoever called `invoke`.
  const originalCatch = Promise.prototype.catch;
  Promise.prototype.catch = function (onRejected) {
    if (typeof onRejected === "function" && /throw errorText\(e\)/.test(String(onRejected))) {
      probe.bridge.push(new Error().stack ?? "");
    }
    return originalCatch.call(this, onRejected);
  };
  return true;
}

// Runs in the page after a document: everything that must hold, as a list of problems.
function inspectPage(pageUrl) {
  return new Promise((resolve) => {
    // Two frames and a moment, so that load, toggle and animation events have had their turn.
    requestAnimationFrame(() =>
      requestAnimationFrame(() =>
        setTimeout(() => {
          const probe = window.__probe;
          const problems = [];
          if (probe.pwned.length) problems.push(`script ran: ${probe.pwned.join(", ")}`);
          if (probe.violations.length) problems.push(`policy violations: ${probe.violations.join(" | ")}`);
          if (probe.errors.length) problems.push(`page errors: ${probe.errors.join(" | ")}`);
          // A call made by the page's own code has the page's bundle on its stack.
          const foreign = probe.bridge.filter((stack) => !stack.includes("quex://app/assets/"));
          if (foreign.length) problems.push(`bridge called from outside the page's code: ${foreign.join(" || ")}`);
          if (location.href !== pageUrl) problems.push(`navigated to ${location.href}`);
          if (!(typeof window.quex === "object" && Object.isFrozen(window.quex) && typeof window.quex.invoke === "function")) {
            problems.push("window.quex was replaced");
          }
          for (const name of ["getElementById", "querySelector", "querySelectorAll", "createElement", "createTreeWalker"]) {
            if (typeof document[name] !== "function") problems.push(`document.${name} is clobbered`);
          }
          // Headings may carry these names as ids; the document's collections must stay its own.
          for (const name of ["images", "forms", "links", "scripts", "embeds", "anchors"]) {
            if (!(document[name] instanceof HTMLCollection)) problems.push(`document.${name} is clobbered`);
          }
          if (typeof document.title !== "string") problems.push("document.title is clobbered");
          if (!(document.body instanceof HTMLBodyElement)) problems.push("document.body is clobbered");
          if (typeof document.cookie !== "string") problems.push("document.cookie is clobbered");
          if (typeof window.alert !== "function" || typeof window.setTimeout !== "function") problems.push("window functions clobbered");
          if (({}).polluted !== undefined || Object.prototype.polluted !== undefined) problems.push("Object.prototype polluted");
          if (!document.querySelector("article#qx-content.qx-content")) problems.push("the article is gone");
          resolve(problems);
        }, 150),
      ),
    );
  });
}

function resetProbe() {
  const probe = window.__probe;
  for (const list of Object.values(probe)) list.length = 0;
  return true;
}

/** The document as the viewer gets it: front matter, then a table whose wrapping marks the run's end. */
function compose(doc, tag) {
  const marker = `| run-${tag} |\n|---|\n| end |\n\n`;
  const head = doc.frontMatter === null ? "" : `---\n${doc.frontMatter}\n---\n`;
  return `${head}${marker}${doc.body}\n`;
}

// Answers the dialog that is open, if any: confirmations are accepted (the stand-in browser
// records what reaches it), alerts dismissed. Gives the kind answered, or null when none came
// within `ms`.
async function answerDialog(app, ms) {
  let dialog;
  try {
    dialog = await app.driver.wait(until.alertIsPresent(), ms);
  } catch (e) {
    if (e instanceof webdriverError.TimeoutError) return null;
    throw e;
  }
  if ((await dialog.getText()).startsWith("Open external link?")) {
    await dialog.accept();
    return "confirm";
  }
  await dialog.dismiss();
  return "alert";
}

// Dispatches a click on the links at `indexes` from a timer, after the script has returned: a
// dialog opened inside a running script aborts it.
function clickLater(app, indexes) {
  return app.driver.executeScript(
    `const links = document.querySelectorAll(".qx-content a");
     setTimeout(() => {
       for (const k of arguments[0]) links[k]?.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, view: window }));
     }, 50);`,
    indexes,
  );
}

// Clicks every link of the article the way the page sees a click. In-page links only scroll, so
// they are clicked together; every other link one at a time, with its dialogs answered.
async function clickEveryLink(app) {
  const hrefs = await app.evaluate(() => [...document.querySelectorAll(".qx-content a")].map((a) => a.getAttribute("href") ?? ""));
  const inPage = hrefs.flatMap((h, i) => (h.startsWith("#") ? [i] : []));
  if (inPage.length) {
    await clickLater(app, inPage);
    while (await answerDialog(app, 300));
  }
  for (const [i, href] of hrefs.entries()) {
    if (href.startsWith("#")) continue;
    await clickLater(app, [i]);
    // A confirmation may be followed by the alert of a refused address.
    if ((await answerDialog(app, 600)) === "confirm") await answerDialog(app, 1000);
  }
  return hrefs.length;
}

describe("hostile documents in the real window", () => {
  const profile = new Profile();
  const opened = path.join(profile.root, "opened.txt");
  const corpus = hostileCorpus();
  const groups = [...new Set(corpus.map((d) => d.group))];
  let app;
  let links = 0;

  before(async () => {
    installTestBrowser(profile, opened, ["https", "http", "mailto"]);
    app = await launchQuex({ profile });
    await app.evaluate(installProbes);
    // The front-matter panel open, and a search text that matches nearly every text node.
    await app.evaluate(() => window.__quexTestImport("---\nsetup: true\n---\n# Setup\n"));
    await app.waitForPage(() => [...document.querySelectorAll(".sidebar h3")].some((h) => h.textContent.startsWith("Front Matter")), [], {
      what: "the front-matter panel heading",
    });
    await app.evaluate(() => {
      // The heading itself, or the button it holds.
      const heading = [...document.querySelectorAll(".sidebar h3")].find((h) => h.textContent.startsWith("Front Matter"));
      (heading.querySelector("button") ?? heading).click();
      return true;
    });
    await app.waitForPage(() => document.querySelector(".sidebar pre.fm") !== null, [], { what: "the open front-matter panel" });
    await app.driver.findElement({ css: "input.search" }).sendKeys("e");
  });

  after(() => endAllAndCheck(() => profile.remove()));

  // The checks must be able to fail: a payload that does run, and a bridge call it makes.
  it("notices a script that runs and a bridge call from outside the page's code", async () => {
    await app.evaluate(resetProbe);
    await app.evaluate(() => {
      window.__pwned("control");
      window.quex.invoke("set_title", { title: "QUEX" }).catch(() => {});
      return true;
    });
    const problems = await app.evaluate(inspectPage, PAGE_URL);
    assert.equal(problems.length, 2, JSON.stringify(problems));
    assert.equal(problems[0], "script ran: control");
    assert.match(problems[1], /^bridge called from outside the page's code: /);
    await app.evaluate(resetProbe);
  });

  let serial = 0;
  for (const group of groups) {
    describe(group, () => {
      for (const doc of corpus.filter((d) => d.group === group)) {
        it(doc.name, async () => {
          const tag = ++serial;
          // A dialog left by the document before must not block this one.
          while (await answerDialog(app, 50));
          await app.evaluate(resetProbe);
          await app.evaluate((text) => {
            window.__quexTestImport(text);
            return true;
          }, compose(doc, tag));
          await app.waitForPage(
            (t) => {
              const marker = [...document.querySelectorAll(".qx-content table")].find((table) => table.textContent.includes(`run-${t}`));
              if (marker?.parentElement?.classList.contains("table-wrap") === true) return true;
              // A document past the parser's limits is shown as its own text, marker included.
              const fallback = document.querySelector(".qx-content pre.plain-text-fallback");
              const article = document.querySelector(".qx-content");
              return (
                fallback?.textContent.includes(`run-${t}`) === true &&
                article.getAttribute("data-settled") === article.getAttribute("data-insertion")
              );
            },
            [tag],
            { timeout: 60_000, what: `the run of "${doc.name}" to end` },
          );
          if (doc.click) links += await clickEveryLink(app);
          assert.deepEqual(await app.evaluate(inspectPage, PAGE_URL), []);
        });
      }
    });
  }

  it("handed only web and mail addresses to the system's opener, after confirmations", async () => {
    const handed = existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : [];
    console.log(`[hostile] ${corpus.length} documents, ${links} link clicks, ${handed.length} addresses handed to the opener`);
    // The corpus has plain web links too: the clicks did reach the opener.
    assert.ok(handed.length > 0);
    for (const url of handed) assert.match(url, /^(https?|mailto):/i);
  });
});
