// Link-like elements and addresses that try to reach a site the reader did not confirm, in the
// real window: image-map areas, SVG links and middle clicks take the confirmation, and addresses
// whose site two URL parsers read differently are refused. A listener on 127.0.0.1 counts every
// connection the web view makes meanwhile.
import assert from "node:assert/strict";
import { createServer } from "node:net";
import { after, before, describe, it } from "node:test";
import { Button } from "selenium-webdriver/lib/input.js";
import { until } from "selenium-webdriver";

import { writeDocument } from "../support/documents.js";
import { Profile, endAllAndCheck, launchQuex, sleep } from "../support/harness.js";

describe("link-like elements and spoofed addresses", () => {
  const profile = new Profile();
  let server;
  let port;
  let connections = 0;
  let app;

  before(async () => {
    server = createServer((socket) => {
      connections++;
      socket.destroy();
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    port = server.address().port;
    const site = `127.0.0.1:${port}`;
    const doc = writeDocument(
      profile.file("links.md"),
      [
        "# Links",
        "",
        `<map name="m"><area id="area" shape="rect" coords="0,0,50,50" href="http://${site}/area"></map>`,
        "",
        `<svg width="200" height="40"><a id="svg-href" href="http://${site}/svg"><text x="5" y="20">svg link</text></a></svg>`,
        "",
        `<svg width="200" height="40"><a id="svg-xlink" xlink:href="http://${site}/xlink"><text x="5" y="20">xlink</text></a></svg>`,
        "",
        `<a id="middle" href="http://${site}/middle">middle click me</a>`,
        "",
        `<a id="breaks" href="https://bank.example.com&#10;&#10;&#10;@${site}/x">bank</a>`,
        "",
        `<a id="user" href="http://bank.example.com@${site}/">bank again</a>`,
        "",
      ].join("\n"),
    );
    app = await launchQuex({ args: [doc], profile });
    await app.waitForPage(() => document.querySelector(".qx-content h1")?.textContent === "Links", [], { what: "the document" });
  });

  after(async () => {
    server?.close();
    try {
      await endAllAndCheck();
    } finally {
      profile.remove();
    }
  });

  /**
   * A real click on the element (on its first child for SVG links, whose box is their text); an
   * image-map area has no box of its own, so it is clicked from a page task instead.
   */
  const clickSoon = async (id) => {
    if (id === "area") {
      await app.evaluate((i) => void setTimeout(() => document.getElementById(i).click(), 300), id);
      return;
    }
    const target = await app.driver.findElement({ css: `#${id} > *, #${id}:not(:has(*))` });
    await app.driver.actions().move({ origin: target }).click().perform();
  };

  const declineConfirmation = async () => {
    const prompt = await app.driver.wait(until.alertIsPresent(), 10_000);
    const text = await prompt.getText();
    await prompt.dismiss();
    return text;
  };

  it("keeps every element the test needs in the rendered document", async () => {
    const present = await app.evaluate(() =>
      ["area", "svg-href", "svg-xlink", "middle", "breaks", "user"].filter((id) => document.getElementById(id) === null),
    );
    assert.deepEqual(present, []);
  });

  const gated = [
    { id: "area", path: "area" },
    { id: "svg-href", path: "svg" },
    { id: "svg-xlink", path: "xlink" },
  ];
  for (const { id, path } of gated) {
    it(`${id}: a click asks first, and a declined link connects nowhere`, async () => {
      await clickSoon(id);
      const text = await declineConfirmation();
      assert.equal(text, `Open external link?\nTarget domain: 127.0.0.1\nhttp://127.0.0.1:${port}/${path}`);
      await sleep(1000);
      assert.equal(connections, 0);
    });
  }

  it("a middle click takes the same gate", async () => {
    const link = await app.driver.findElement({ id: "middle" });
    await app.driver.actions().move({ origin: link }).press(Button.MIDDLE).release(Button.MIDDLE).perform();
    const text = await declineConfirmation();
    assert.equal(text, `Open external link?\nTarget domain: 127.0.0.1\nhttp://127.0.0.1:${port}/middle`);
    await sleep(1000);
    assert.equal(connections, 0);
    assert.equal(await app.evaluate(() => location.href), "quex://app/index.html");
  });

  it("an address with line breaks before the host is refused with a notice, not confirmed", async () => {
    await clickSoon("breaks");
    const notice = await app.driver.wait(until.alertIsPresent(), 10_000);
    assert.equal(
      await notice.getText(),
      `Blocked a link whose target site cannot be told for certain: \n${JSON.stringify(`https://bank.example.com\n\n\n@127.0.0.1:${port}/x`)}`,
    );
    await notice.accept();
    await sleep(1000);
    assert.equal(connections, 0);
  });

  it("a user part before the host is shown apart; the site named is the one that would open", async () => {
    await clickSoon("user");
    const text = await declineConfirmation();
    assert.equal(text, `Open external link?\nTarget domain: 127.0.0.1\nUser name: bank.example.com\nhttp://bank.example.com@127.0.0.1:${port}/`);
    await sleep(1000);
    assert.equal(connections, 0);
  });

  // The control: the same kind of click without the gate does reach the listener, so the zeros
  // above mean the gate held, not that the listener heard nothing.
  it("an ungated link outside the document does connect (the listener works)", async () => {
    await app.evaluate((site) => {
      const a = document.createElement("a");
      a.href = `http://${site}/control`;
      document.body.append(a);
      a.click();
      a.remove();
    }, `127.0.0.1:${port}`);
    const deadline = Date.now() + 10_000;
    while (connections === 0 && Date.now() < deadline) await sleep(200);
    assert.ok(connections > 0, "the web view connected for an ungated link");
  });
});
