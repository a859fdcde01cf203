// The front matter above the document: a table of its keys and values, or the YAML as written.
import { memo, useMemo } from "react";
import type { FrontMatter } from "../render";
import { frontMatterTable, type FrontMatterCell } from "./frontMatterTable";

/** Longest YAML text shown as written, in UTF-16 units. */
export const RAW_FRONT_MATTER_MAX = 100_000;

function Cell({ cell }: { cell: FrontMatterCell }) {
  if (cell.kind === "text") return <>{cell.text}</>;
  return (
    <table>
      {cell.keys && (
        <thead>
          <tr>
            {cell.keys.map((key, i) => (
              <th key={i}>{key}</th>
            ))}
          </tr>
        </thead>
      )}
      <tbody>
        <tr>
          {cell.cells.map((inner, i) => (
            <td key={i}>
              <Cell cell={inner} />
            </td>
          ))}
        </tr>
      </tbody>
    </table>
  );
}

/** The block at the top of the reading pane; nothing for a document without front matter. */
export const FrontMatterView = memo(function FrontMatterView({ frontMatter }: { frontMatter: FrontMatter }) {
  const table = useMemo(() => frontMatterTable(frontMatter.data), [frontMatter.data]);
  if (table) {
    return (
      <div className="front-matter no-print">
        <Cell cell={table} />
      </div>
    );
  }
  if (frontMatter.raw.trim() === "") return null;
  return (
    <pre className="front-matter front-matter-yaml no-print">{frontMatter.raw.slice(0, RAW_FRONT_MATTER_MAX)}</pre>
  );
});
