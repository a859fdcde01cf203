// The page's services reach the host through the viewer's own bridge client, so a fake host sees every call.
import { afterEach, describe, expect, it, vi } from "vitest";
import { viewerServices } from "../../src/app/services";
import { createShellClient } from "../../src/shell";
import { FakeBridge } from "./fakes";

const PNG = "data:image/png;base64,iVBORw0KGgo=";

afterEach(() => {
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

describe("the viewer's services over its bridge client", () => {
  it("reads a document's local image with read_asset, relative to the document, naming the folder it was opened within", async () => {
    const bridge = new FakeBridge({}, { read_asset: () => ({ data_url: PNG }) });
    const services = viewerServices(createShellClient(bridge));
    const article = document.createElement("article");
    document.body.append(article);
    for (const folderRoot of [null, "/"]) {
      article.replaceChildren(services.prepareContent('<p><img src="pics/a.png" alt="a"></p>', false, "en"));
      await services.enhanceContent(article, "/docs/guide.md", {
        allowRemoteImages: false,
        theme: "light",
        lang: "en",
        folderRoot,
        openLightbox: () => {},
        isCurrent: () => true,
      });
      expect(article.querySelector("img")?.getAttribute("src")).toBe(PNG);
    }
    expect(bridge.callsOf("read_asset")).toEqual([
      { mdPath: "/docs/guide.md", relPath: "pics/a.png" },
      { mdPath: "/docs/guide.md", relPath: "pics/a.png", folderRoot: "/" },
    ]);
  });

  it("gives a first screen its images and controls, and hands each image it read once to the whole render after it", async () => {
    const bridge = new FakeBridge({}, { read_asset: () => ({ data_url: PNG }) });
    const services = viewerServices(createShellClient(bridge));
    const article = document.createElement("article");
    document.body.append(article);
    const settings = {
      allowRemoteImages: false,
      theme: "light" as const,
      lang: "en",
      folderRoot: null,
      openLightbox: () => {},
      isCurrent: () => true,
    };
    const html = '<h2 id="a">A</h2><p><img src="pics/a.png" alt="a"></p><table><tr><td>x</td></tr></table>';
    const show = async (enhance: typeof services.enhanceContent, path: string) => {
      article.replaceChildren(services.prepareContent(html, false, "en"));
      await enhance(article, path, settings);
      return {
        src: article.querySelector("img")?.getAttribute("src"),
        tableCopy: article.querySelector(".table-wrap > button.tbl-copy") !== null,
        headingLink: article.querySelector("h2 > button") !== null,
      };
    };
    const done = { src: PNG, tableCopy: true, headingLink: true };
    expect(await show(services.enhanceFirstScreen, "/docs/guide.md")).toEqual(done);
    expect(await show(services.enhanceContent, "/docs/guide.md")).toEqual(done);
    // Handed over once: the next whole render, and another document's, read for themselves.
    expect(await show(services.enhanceContent, "/docs/guide.md")).toEqual(done);
    await show(services.enhanceFirstScreen, "/docs/guide.md");
    await show(services.enhanceContent, "/docs/other.md");
    expect(bridge.callsOf("read_asset").map((a) => a.mdPath)).toEqual([
      "/docs/guide.md",
      "/docs/guide.md",
      "/docs/guide.md",
      "/docs/other.md",
    ]);
  });

  it("opens a confirmed external link with open_external", async () => {
    const bridge = new FakeBridge({}, { open_external: () => null });
    const services = viewerServices(createShellClient(bridge));
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const link = document.createElement("a");
    link.href = "https://example.org/page";
    document.body.append(link);
    link.addEventListener("click", (e) => services.handleContentClick(e, "en", () => {}));
    link.click();
    await Promise.resolve();
    expect(bridge.callsOf("open_external")).toEqual([{ url: "https://example.org/page" }]);
  });
});
