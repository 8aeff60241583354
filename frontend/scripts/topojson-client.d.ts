// The one function of topojson-client the outline builder calls, typed for what it reads back.
declare module "topojson-client" {
  import type { FeatureCollection } from "geojson";
  export function feature(topology: object, object: object): FeatureCollection;
}
