// Clouds: the sum of the noise octaves mixes the sky colour with the cloud colour.
#version 120
uniform sampler3D Noise;
uniform vec3 SkyColor;
uniform vec3 CloudColor;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec4 n = texture3D(Noise, MCposition);
    float intensity = clamp((n.r + n.g + n.b + n.a) * 1.5 - 0.6, 0.0, 1.0);
    gl_FragColor = vec4(mix(SkyColor, CloudColor, intensity) * LightIntensity, 1.0);
}
