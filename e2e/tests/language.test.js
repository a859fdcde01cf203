// The first start follows the desktop's language; a language chosen in the menu wins afterwards.
import assert from "node:assert/strict";
import { after, describe, it } from "node:test";

import { Profile, endAllAndCheck, launchQuex } from "../support/harness.js";

// What the page shows: its language and the key hints of the home screen.
const shown = () => ({ lang: window.__QUEX_LANG__, hints: document.querySelector(".kbd-hints")?.textContent ?? "" });

async function startWith(profile, env) {
  const app = await launchQuex({ profile, env });
  try {
    await app.waitForPage(() => document.querySelector(".kbd-hints") !== null, [], { what: "the home screen" });
    return await app.evaluate(shown);
  } finally {
    await app.quit();
  }
}

describe("the starting language in the real window", () => {
  const profiles = [];
  const fresh = () => {
    const profile = new Profile();
    profiles.push(profile);
    return profile;
  };

  after(() => endAllAndCheck(() => profiles.forEach((profile) => profile.remove())));

  const cases = [
    { env: { LANGUAGE: "ja" }, lang: "ja", hint: "検索" },
    { env: { LANG: "de_DE.UTF-8" }, lang: "de", hint: "Suchen" },
    { env: { LANGUAGE: "ko:ja" }, lang: "ko", hint: "검색" },
    // The web view shows the page only the first of the desktop's languages.
    { env: { LANGUAGE: "pt_BR:ko" }, lang: "en", hint: "Search" },
    { env: {}, lang: "en", hint: "Search" },
  ];
  for (const { env, lang, hint } of cases) {
    it(`starts in ${lang} for ${JSON.stringify(env)} with no stored choice`, async () => {
      const page = await startWith(fresh(), env);
      assert.equal(page.lang, lang);
      assert.match(page.hints, new RegExp(hint));
    });
  }

  it("keeps a language chosen in the menu over the desktop's", async () => {
    const profile = fresh();
    const app = await launchQuex({ profile, env: { LANGUAGE: "ja" } });
    try {
      await app.waitForPage(() => document.querySelector(".home select.lang") !== null, [], { what: "the home screen" });
      await app.driver.findElement({ css: ".home select.lang option[value='fr']" }).click();
      await app.waitForPage(() => window.__QUEX_LANG__ === "fr", [], { what: "French" });
    } finally {
      await app.quit();
    }
    const page = await startWith(profile, { LANGUAGE: "ja" });
    assert.equal(page.lang, "fr");
  });
});
