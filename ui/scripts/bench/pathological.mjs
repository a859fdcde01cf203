// Pathological benchmark inputs: deep nesting, unclosed delimiters, one huge line, a YAML alias bomb.

/** The hostile texts the pipeline must get through without hanging. */
export function pathologicalCases() {
  const n = 10_000;
  return [
    { name: "10,000 nested block quotes (>>>…)", text: ">".repeat(n) + " deep\n" },
    { name: "10,000 nested block quotes (> > …)", text: "> ".repeat(n) + "deep\n" },
    { name: "10,000 nested list levels (- - …)", text: "- ".repeat(n) + "deep\n" },
    {
      name: "1,000 nested list levels, indented",
      text: Array.from({ length: 1000 }, (_, i) => "  ".repeat(i) + "- x").join("\n"),
    },
    { name: "100,000 unclosed * in one line", text: "*".repeat(100_000) + "\n" },
    { name: "100,000 unclosed *a", text: "*a ".repeat(100_000) + "\n" },
    { name: "100,000 unclosed $ in one line", text: "$".repeat(100_000) + "\n" },
    { name: "100,000 unclosed $a", text: "$a ".repeat(100_000) + "\n" },
    { name: "100,000 lines starting $$", text: "$$ x\n".repeat(100_000) },
    { name: "100,000 unclosed $$ in one line", text: "$$ ".repeat(100_000) + "\n" },
    { name: "50,000 headed paragraphs with $$", text: "# h\ntext $$ x\n".repeat(50_000) },
    { name: "100,000 paragraphs, no $ after", text: "$x$\n\n" + "word\n\n".repeat(100_000) },
    { name: "5 MB single line of words", text: "word ".repeat(1_000_000) + "\n" },
    { name: "5 MB single line ending in $x$", text: "word ".repeat(1_000_000) + "$x$\n" },
    { name: "5 MB single word", text: "a".repeat(5_000_000) + "\n" },
  ];
}

/** A YAML front-matter block whose aliases nest eight levels, each repeating the one below ten times. */
pathologicalCases.frontMatter = () => {
  const lines = ['a0: &a0 "lol"'];
  for (let i = 1; i <= 8; i++) {
    lines.push(`a${i}: &a${i} [${Array.from({ length: 10 }, () => `*a${i - 1}`).join(", ")}]`);
  }
  return { bomb: `---\n${lines.join("\n")}\n---\n# After the bomb\n` };
};
