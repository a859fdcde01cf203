// Diagrams naming remote images in the real window: while remote images are off, opening and
// drawing them must not make the web view connect anywhere. A local server stands in for the
// remote host and counts the connections it accepts (the page's policy lets https images through,
// so it is asked for https; the handshake then fails, but the connection has been counted).
import assert from "node:assert/strict";
import net from "node:net";
import { after, before, describe, it } from "node:test";

import { remoteDiagramControl, remoteDiagramVectors } from "../fixtures/hostile/remoteDiagrams.js";
import { Profile, endAllAndCheck, launchQuex, sleep } from "../support/harness.js";

// Accepts and drops connections on both loopback addresses, so that a host name reaches it
// whichever address it resolves to first.
async function connectionCounter() {
  const server = net.createServer((socket) => {
    server.accepted++;
    socket.destroy();
  });
  server.accepted = 0;
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen({ port: 0, host: "::", ipv6Only: false }, resolve);
  }).catch(
    () =>
      new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", resolve);
      }),
  );
  return server;
}

function installViolationLog() {
  const seen = [];
  Object.defineProperty(window, "__violations", { value: seen });
  document.addEventListener("securitypolicyviolation", (e) => seen.push(`${e.effectiveDirective} ${e.blockedURI}`));
  return true;
}

// Opens `text` and waits until its insertion is enhanced to the end (diagrams drawn), then a
// moment more for image loads that style resolution may have started.
async function openAndSettle(app, text, what) {
  await app.evaluate((t) => {
    window.__quexTestImport(t);
    return true;
  }, text);
  await app.waitUntilSettled({ marker: what, timeout: 60_000, what: `"${what}" to settle` });
  await app.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
  await sleep(400);
}

async function setRemoteImages(app, on) {
  const box = await app.driver.findElement({ css: "header label.chk input[type=checkbox]" });
  if ((await box.isSelected()) !== on) await box.click();
  await app.waitForPage((want) => document.querySelector("header label.chk input").checked === want, [on], { what: "the remote-images switch" });
}

describe("diagrams naming remote images in the real window", () => {
  const profile = new Profile();
  let app;
  let server;
  let web;
  let named;

  before(async () => {
    server = await connectionCounter();
    const { port } = server.address();
    web = `https://127.0.0.1:${port}`;
    named = `https://localhost:${port}`;
    app = await launchQuex({ profile });
    await app.evaluate(installViolationLog);
    // The remote-images switch sits in the bar of an open document.
    await openAndSettle(app, "# remote-diagram-setup\n", "remote-diagram-setup");
  });

  after(() => endAllAndCheck(() => server?.close(), () => profile.remove()));

  it("connects nowhere and violates no policy while remote images are off", async () => {
    await setRemoteImages(app, false);
    const connected = [];
    const drawn = { svg: 0, failed: [] };
    for (const [index, [name, body]] of remoteDiagramVectors(web, named).entries()) {
      const marker = `remote-diagram-${index}`;
      const before = server.accepted;
      await openAndSettle(app, `# ${marker}\n\n${body}\n`, marker);
      if (server.accepted > before) connected.push(`${name} (${server.accepted - before})`);
      const shown = await app.evaluate(() => ({
        svg: document.querySelectorAll("#qx-content .mermaid-svg svg").length,
        failed: document.querySelectorAll("#qx-content details.mermaid-error").length,
      }));
      drawn.svg += shown.svg;
      if (shown.failed > 0) drawn.failed.push(name);
    }
    console.log(`[remote diagrams] ${drawn.svg} drawn; shown as source: ${drawn.failed.join(", ")}`);
    assert.deepEqual(connected, []);
    assert.deepEqual(await app.evaluate(() => window.__violations.slice()), []);
    // The documents were drawn, not merely refused: most keep their picture without the remote parts.
    assert.ok(drawn.svg >= 20, `${drawn.svg} diagrams drawn`);
  });

  // The counter must be able to see a connection: the same kind of diagram does connect once
  // remote images are allowed.
  it("connects for a remote class background once remote images are on", async () => {
    await setRemoteImages(app, true);
    try {
      const before = server.accepted;
      await openAndSettle(app, `# remote-diagram-control\n\n${remoteDiagramControl(web)}\n`, "remote-diagram-control");
      const deadline = Date.now() + 5000;
      while (server.accepted === before && Date.now() < deadline) await sleep(100);
      assert.ok(server.accepted > before, "the web view connected to the stand-in server");
    } finally {
      await setRemoteImages(app, false);
    }
  });
});
