// Functions the page benchmarks run in the page (through page.evaluate): self-contained.

/**
 * Arms a measurement of the next keystroke into the search box: `window.__benchKey` resolves
 * with the time to the article's re-marking (`marked`), to the frame after it (`painted`), and
 * the number of marks then.
 */
export function armKeystroke() {
  const article = document.querySelector("#qx-content");
  const box = document.querySelector("input.search");
  const before = article.getAttribute("data-insertion");
  window.__benchKey = new Promise((resolve) => {
    let t0 = 0;
    box.addEventListener("keydown", () => (t0 = performance.now()), { once: true });
    const observer = new MutationObserver(() => {
      if (article.getAttribute("data-insertion") === before) return;
      observer.disconnect();
      const marked = performance.now() - t0;
      requestAnimationFrame(() =>
        setTimeout(() =>
          resolve({ marked, painted: performance.now() - t0, marks: article.querySelectorAll("mark.hit").length }),
        ),
      );
    });
    observer.observe(article, { attributes: true });
  });
}
