// Passes the full-screen quad's positions through.
float4 main(float4 position : POSITION) : SV_Position {
  return position;
}
